// SPDX-License-Identifier: MIT
#include "script_programs.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace differential {

namespace {

// Builds C++ source text and compiler commands from scripts. batchSource joins the scripts in one
// source string, asking isWholeProgram of each whether to wrap it as a function body or in a
// namespace, and puts #line directives around it so that line numbers stay those of the script.
// Those directives are right only while the source ends in a line break when a directive is added,
// since they count the breaks so far. readLibraryFlags reads the arguments that compileCommand
// then places before and after the source path.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// `text` as the body of a C string literal, for a #line directive.
std::string quoted(const std::string& text) {
    std::string literal = "\"";
    // Only the quote and the backslash need escaping in the file name: a"b\c becomes "a\"b\\c",
    // quotes included.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + '"';
}

// Whether `line` is a preprocessor line of `directive` ("include").
bool isDirective(std::string_view line, std::string_view directive) {
    // Spaces and tabs may stand before and after the #, so "  #  include <x>" counts as an
    // include.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] != '#') {
        return false;
    }
    const std::size_t name = line.find_first_not_of(" \t", start + 1);
    // The test for npos comes first because substr throws when it starts beyond the end, as it
    // would for a line holding a lone #.
    return name != std::string_view::npos && line.substr(name, directive.size()) == directive;
}

// `text` with its #include lines left empty, so that the others keep their numbers.
std::string withoutIncludes(const std::string& text) {
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        // find gives npos on a last line without a break, and min turns that into the end of the
        // text. No break is then added, and start passes the size, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (!isDirective(line, "include")) {
            kept += line;
        }
        if (end < text.size()) {
            kept += '\n';
        }
        start = end + 1;
    }
    return kept;
}

}  // namespace

bool isWholeProgram(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (isDirective(line, "include")) {
            return true;
        }
    }
    return false;
}

LibraryFlags readLibraryFlags(const std::string& path) {
    LibraryFlags flags;
    std::istringstream lines(readFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        // Split at the first space alone, so that an argument may hold spaces itself. A line
        // without a space has an empty argument and is skipped below.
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
        "#include <utility>\n"
        "\n"
        "#include <cstdlib>\n"
        "\n"
        "namespace {\n";
    std::string table;
    // Where the batch's own lines start again after a script's.
    const auto resume = [&source, &sourcePath] {
        source +=
            "#line " + std::to_string(lineCount(source) + 2) + " " + quoted(sourcePath) + "\n";
    };
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const std::string function = "script" + std::to_string(i);
        const std::string start = "#line 1 " + quoted(scripts[i]->path) + "\n";
        if (isWholeProgram(scripts[i]->text)) {
            const std::string space = "program" + std::to_string(i);
            // The #include lines must go, or the headers' declarations would land inside the
            // namespace. The break after the text puts the next #line at the start of a line even
            // if the script does not end in one.
            source +=
                "\nnamespace " + space + " {\n" + start + withoutIncludes(scripts[i]->text) + "\n";
            resume();
            source += "}  // namespace " + space + "\n\nvoid " + function + "() { " + space +
                      "::main(); }\n";
        } else {
            source += "\nvoid " + function + "() {\n" + start + scripts[i]->text + "\n";
            resume();
            source += "}\n";
        }
        // Added in the loop's order, so that kScripts[i] runs scripts[i].
        table += "    " + function + ",\n";
    }
    // With any number of arguments but one, the index is ~0UL, which fails the range check, so the
    // usage message is printed and the program returns 2.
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

Command compileCommand(const std::string& compiler, const std::string& optimisation, bool warnings,
                       const LibraryFlags& flags, const std::string& sourcePath,
                       const std::string& programPath) {
    Command command{{compiler, "-std=c++17", optimisation}, programPath + ".compile", 0};
    if (warnings) {
        command.arguments.insert(command.arguments.end(), {"-Wall", "-Wextra"});
    } else {
        command.arguments.push_back("-w");
    }
    command.arguments.insert(command.arguments.end(), flags.compile.begin(), flags.compile.end());
    command.arguments.push_back(sourcePath);
    // The link arguments follow the source because many linkers search a static library only for
    // symbols already wanted when they reach it.
    command.arguments.insert(command.arguments.end(), flags.link.begin(), flags.link.end());
    command.arguments.insert(command.arguments.end(), {"-o", programPath});
    return command;
}

}  // namespace differential
