// glyphput: the icon file viewer.
#include <iostream>
#include <string>
#include <vector>

#include "glyphput/glyphput.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
    // The program name is dropped; RunGlyphput makes the machine only once its checks pass,
    // writing failures to std::cerr.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qm::RunGlyphput(
        args, [] { return qm::CreateMachine("glyphput", "GLYPHPUT"); }, std::cout);
}
