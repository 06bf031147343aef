// quilmap: the RIPscrip scene editor.
#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qm::RunQuilmap(
        args, [] { return qm::CreateMachine("quilmap", "Quillmap"); }, std::cin, std::cout);
}
