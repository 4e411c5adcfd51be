// SPDX-License-Identifier: MIT
#include "script_programs.h"

#include <algorithm>
#include <sstream>

namespace differential {

namespace {

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// `text` as the body of a C string literal, for a #line directive.
std::string quoted(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + '"';
}

}  // namespace

LibraryFlags readLibraryFlags(const std::string& path) {
    LibraryFlags flags;
    std::istringstream lines(readFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (argument.empty()) {
            continue;
        }
        (kind == "link" ? flags.link : flags.compile).push_back(argument);
    }
    return flags;
}

std::string batchSource(const std::vector<const ScriptFile*>& scripts,
                        const std::string& sourcePath) {
    std::string source =
        "#include <traced_string/String.h>\n"
        "#include <iostream>\n"
        "\n"
        "#include <cstdlib>\n"
        "\n"
        "namespace {\n";
    std::string table;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const std::string function = "script" + std::to_string(i);
        source += "\nvoid " + function + "() {\n#line 1 " + quoted(scripts[i]->path) + "\n" +
                  scripts[i]->text + "\n";
        source +=
            "#line " + std::to_string(lineCount(source) + 2) + " " + quoted(sourcePath) + "\n}\n";
        table += "    " + function + ",\n";
    }
    source +=
        "\n"
        "void (*const kScripts[])() = {\n" +
        table +
        "};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "int main(int argc, char** argv) {\n"
        "    const unsigned long index = argc == 2 ? std::strtoul(argv[1], nullptr, 10) : ~0UL;\n"
        "    if (index >= sizeof kScripts / sizeof kScripts[0]) {\n"
        "        std::cerr << \"usage: \" << argv[0] << \" SCRIPT_INDEX\\n\";\n"
        "        return 2;\n"
        "    }\n"
        "    kScripts[index]();\n"
        "}\n";
    return source;
}

Command compileCommand(const std::string& compiler, const std::string& optimisation,
                       const LibraryFlags& flags, const std::string& sourcePath,
                       const std::string& programPath) {
    Command command{{compiler, "-std=c++17", optimisation, "-w"}, programPath + ".compile"};
    command.arguments.insert(command.arguments.end(), flags.compile.begin(), flags.compile.end());
    command.arguments.push_back(sourcePath);
    command.arguments.insert(command.arguments.end(), flags.link.begin(), flags.link.end());
    command.arguments.insert(command.arguments.end(), {"-o", programPath});
    return command;
}

}  // namespace differential
