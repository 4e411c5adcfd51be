// SPDX-License-Identifier: MIT
// The macros of the wrapped program cannot name a String: every name in the
// list that g++ and clang give at build time is refused where it is declared,
// with the message of the rule that refuses it, and names that are not macros
// are still accepted. The names its headers declare in the global namespace,
// also listed at build time, cannot name a struct or a function.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ran_script.h"

namespace {

#include "global_names.inc"
#include "macro_names.inc"

const std::string kMacroMessage =
    " is a macro or a predefined name in the wrapped program; choose another name";

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// The message nameRefusal gives `name`, a macro: the rules for reserved names
// and for names in capitals come before the one for macros.
std::string expectedMessage(std::string_view name) {
    if (name[0] == '_' || name.find("__") != std::string_view::npos) {
        return quoted(name) +
               " is reserved: C++ keeps names beginning with an underscore or holding a double "
               "underscore for the implementation";
    }
    const bool capitalsOnly = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (capitalsOnly && name.size() > 1) {
        return "names written in capitals, such as " + quoted(name) +
               ", are refused: the wrapped program includes the standard library, whose macros "
               "(NULL, EOF, BUFSIZ, ...) are written so";
    }
    return quoted(name) + kMacroMessage;
}

// Names that g++ or clang define as macros under the wrapped program's
// headers (glibc's), which a hand-made list once missed, and the lower-case
// ones it had.
constexpr std::string_view kFoundMacros[] = {
    "htobe16",
    "htobe32",
    "htobe64",
    "htole16",
    "htole32",
    "htole64",
    "be16toh",
    "be32toh",
    "be64toh",
    "le16toh",
    "le32toh",
    "le64toh",
    "P_tmpdir",
    "L_tmpnam",
    "L_ctermid",
    "L_cuserid",
    "pthread_cleanup_push",
    "pthread_cleanup_pop",
    "linux",
    "unix",
    "stdin",
    "stdout",
    "stderr",
    "errno",
    "offsetof",
    "alloca",
    "va_arg",
    "va_start",
    "va_end",
    "va_copy",
};

TEST(ExplorerNames, TheListHoldsTheMacrosThatWereFound) {
    for (const std::string_view name : kFoundMacros) {
        EXPECT_TRUE(std::binary_search(std::begin(kMacroNames), std::end(kMacroNames), name))
            << name << " is not in macro_names.inc";
    }
}

TEST(ExplorerNames, EveryMacroIsRefusedWhereItIsDeclared) {
    for (const std::string_view name : kMacroNames) {
        const std::string script = "String " + std::string(name) + "(\"x\");";
        const std::vector<explore::Diagnostic> refusals = refusalsOf(script);
        ASSERT_EQ(refusals.size(), 1U) << script;
        EXPECT_EQ(refusals[0].text, "test.cpp:1:8: error: " + expectedMessage(name)) << script;
    }
}

TEST(ExplorerNames, TheMacrosThatWereFoundAreRefusedAsMacros) {
    for (const std::string_view name : kFoundMacros) {
        const std::string script = "String a;\nString " + std::string(name) + "(\"x\");";
        EXPECT_EQ(refusalOf(script).text, "test.cpp:2:8: error: " + quoted(name) + kMacroMessage)
            << script;
    }
}

// Names the headers declare in the global namespace, as g++ and clang showed
// them when the list was first made: functions (getc, getchar, putc and
// putchar among them, which C allows to be macros but these headers do not
// make so), a variable, typedefs, and g++'s nullptr_t; and struct names that
// no function or variable shares.
constexpr std::string_view kFoundGlobals[] = {
    "printf", "exit", "getc", "getchar", "putc", "putchar", "daylight", "size_t", "nullptr_t",
};
constexpr std::string_view kFoundClasses[] = {"tm", "timespec", "lconv"};

TEST(ExplorerNames, TheListHoldsTheGlobalNamesThatWereFound) {
    for (const std::string_view name : kFoundGlobals) {
        EXPECT_TRUE(std::binary_search(std::begin(kGlobalNames), std::end(kGlobalNames), name))
            << name << " is not in global_names.inc";
        EXPECT_FALSE(
            std::binary_search(std::begin(kGlobalClassNames), std::end(kGlobalClassNames), name))
            << name << " is more than a struct's name";
    }
    for (const std::string_view name : kFoundClasses) {
        EXPECT_TRUE(
            std::binary_search(std::begin(kGlobalClassNames), std::end(kGlobalClassNames), name))
            << name << " is not among global_names.inc's struct names";
    }
}

// A struct named as one of the headers' global names would clash with it or
// be hidden by it, and a function would clash with it or overload it, unless
// the name is a struct's only; a String of that name in main hides it, as C++
// lets it. Names that no declaration may take (capitals, macros, String) are
// refused as the other tests show.
TEST(ExplorerNames, EveryGlobalNameIsRefusedAsAStructAndAFunction) {
    const std::string declared =
        " is declared in the global namespace by the headers a program may include: ";
    for (const std::string_view name : kGlobalNames) {
        const std::string given(name);
        const std::string asStruct = "#include <traced_string/String.h>\nstruct " + given +
                                     " { String s; };\nint main() {}\n";
        const std::string asFunction =
            "#include <traced_string/String.h>\nvoid " + given + "() {}\nint main() {}\n";
        const explore::Outcome asVariable =
            explore::run("String " + given + "(\"x\");", "test.cpp", {});
        if (std::holds_alternative<explore::Refusal>(asVariable)) {
            const std::string& refusal = std::get<explore::Refusal>(asVariable).first().message;
            EXPECT_EQ(refusalOf(asStruct).message, refusal) << asStruct;
            EXPECT_EQ(refusalOf(asFunction).message, refusal) << asFunction;
            continue;
        }
        EXPECT_EQ(refusalOf(asStruct).text,
                  "test.cpp:2:8: error: " + quoted(name) + declared +
                      "a struct of that name would clash with it, or be hidden by it; choose "
                      "another name");
        if (std::binary_search(std::begin(kGlobalClassNames), std::end(kGlobalClassNames), name)) {
            EXPECT_TRUE(
                std::holds_alternative<explore::Results>(explore::run(asFunction, "test.cpp", {})))
                << asFunction;
            continue;
        }
        EXPECT_EQ(refusalOf(asFunction).text,
                  "test.cpp:2:6: error: " + quoted(name) + declared +
                      "a function of that name would clash with it, or overload it; choose "
                      "another name");
    }
}

// A macro is refused wherever a whole program declares a name: a struct, a
// member, a function, a parameter.
TEST(ExplorerNames, AMacroIsRefusedAsEveryKindOfName) {
    struct Case {
        const char* program;
        const char* where;
        const char* name;
    };
    const Case cases[] = {
        {"#include <traced_string/String.h>\nstruct htobe16 { String s; };\nint main() {}\n", "2:8",
         "htobe16"},
        {"#include <traced_string/String.h>\nstruct Pair { String L_tmpnam; };\nint main() {}\n",
         "2:22", "L_tmpnam"},
        {"#include <traced_string/String.h>\nvoid le32toh() {}\nint main() {}\n", "2:6", "le32toh"},
        {"#include <traced_string/String.h>\nvoid show(String P_tmpdir) {}\nint main() {}\n",
         "2:18", "P_tmpdir"},
        {"#include <traced_string/String.h>\nint main() {\n    for (String pthread_cleanup_pop; "
         "false;) {}\n}\n",
         "3:17", "pthread_cleanup_pop"},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(refusalOf(refused.program).text, std::string("test.cpp:") + refused.where +
                                                       ": error: " + quoted(refused.name) +
                                                       kMacroMessage)
            << refused.program;
    }
}

// Lower-case names that are not macros run as any other name does: i386,
// assert and setjmp among them, and the global names of the C library, which a
// String in main hides, all of which the wrapped program, compiled with g++
// and with clang (C++17 and GNU++17) on x86-64, declares as Strings.
TEST(ExplorerNames, OrdinaryNamesAreAccepted) {
    const std::string_view body = "(\"x\"); std::cout << NAME << std::endl; NAME += NAME;";
    auto script = [&](std::string_view name) {
        std::string text = "String NAME" + std::string(body);
        for (std::size_t at = text.find("NAME"); at != std::string::npos;
             at = text.find("NAME", at + name.size())) {
            text.replace(at, 4, name);
        }
        return text;
    };
    const std::string expected = ranScript(script("a")).raw;
    ASSERT_NE(expected.find("x\n"), std::string::npos) << expected;
    for (const char* name :
         {"word",    "count",  "htobe", "htobe8", "be16",   "tmpdir",  "L_tmp",   "pthread_cleanup",
          "stdio",   "va",     "i386",  "assert", "setjmp", "getc",    "getchar", "putc",
          "putchar", "printf", "exit",  "size_t", "tm",     "daylight"}) {
        EXPECT_FALSE(std::binary_search(std::begin(kMacroNames), std::end(kMacroNames), name))
            << name;
        EXPECT_EQ(ranScript(script(name)).raw, expected) << name;
    }
}

}  // namespace
