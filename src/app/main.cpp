// quilmap: the RIPscrip scene editor.
#include <iostream>
#include <string>
#include <vector>

#include "app/render.h"
#include "app/startup.h"

// --render is recognised only as the first parameter. The rest of the list goes to RunRender;
// otherwise every parameter goes to RunQuilmap, which receives a factory for the machine.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--render")
        return qm::RunRender(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    return qm::RunQuilmap(
        args, [] { return qm::CreateMachine("quilmap", "Quillmap"); }, std::cin, std::cout);
}
