// SPDX-License-Identifier: MIT
#include <explore/front/names.h>

#include <algorithm>
#include <iterator>

namespace explore {
namespace {

// Decides whether a script may declare a given name and words the reason when it may not.
// nameRefusal() applies the rules that hold whatever is declared, and globalNameRefusal() adds the
// clashes with names from the headers, which depend on the kind of declaration. Both give nullopt
// for a name they accept. The included lists are constant and are searched by halves, with their
// order proven when the program is built; the keywords are in no strict order and are searched
// from the front.
constexpr std::string_view kKeywords[] = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "co_await",
    "co_return",     "co_yield",    "compl",
    "concept",       "const",       "const_cast",
    "consteval",     "constexpr",   "constinit",
    "continue",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",      "typeof",
    "__asm",         "restrict",    "import",
    "module",
};

// The names the wrapped program's headers define as macros, predefined ones
// included (GNU mode predefines linux and unix), as g++ and clang list them:
// made at build time by explore/tools/macro_names.cmake. A declaration of one
// would not declare it.
#include "macro_names.inc"

// The names the wrapped program's headers declare in the global namespace,
// and those of them that only name a struct (struct tm): made at build time by
// explore/tools/global_names.cmake.
#include "global_names.inc"

// Digits and underscores count as capitals, so "MAX_2" is refused. A single letter such as "N" is
// let through by the size test.
bool writtenInCapitals(std::string_view name) {
    const bool capitalsOnly = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    return name.size() > 1 && capitalsOnly;
}

#include "standard_names.inc"

// The functions below search these lists by halves.
template <std::size_t size>
constexpr bool inStrictOrder(const std::string_view (&names)[size]) {
    for (std::size_t i = 1; i < size; ++i) {
        // Asking for strictly less also rejects a name listed twice, which a plain sorted check
        // would let pass.
        if (!(names[i - 1] < names[i])) {
            return false;
        }
    }
    return true;
}
// In a list out of order, the binary search could miss a name without any sign, so the build stops
// instead. The order is that of std::string_view's <, by character value: capitals, then the
// underscore, then small letters. A list sorted by a locale's rules may fail here.
static_assert(inStrictOrder(kStandardNames), "standard_names.inc is sorted, each name once");
static_assert(inStrictOrder(kMacroNames), "macro_names.inc is sorted, each name once");
static_assert(inStrictOrder(kGlobalNames), "global_names.inc is sorted, each name once");
static_assert(inStrictOrder(kGlobalClassNames), "global_names.inc is sorted, each name once");

std::string quotedName(std::string_view name) { return "'" + std::string(name) + "'"; }

// Takes the array by reference so that its size is deduced, and compares with the same < that
// inStrictOrder() checks.
template <std::size_t size>
bool listed(const std::string_view (&names)[size], std::string_view name) {
    return std::binary_search(std::begin(names), std::end(names), name);
}

}  // namespace

bool isStandardName(std::string_view name) { return listed(kStandardNames, name); }

bool isKeyword(std::string_view word) {
    // A linear search, because the list is not sorted: "typeof" stands after "xor_eq".
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

// The first rule that fits gives the reason, so the order picks the message: "__asm" is reported
// as a keyword and not as a reserved name, and "NULL" as written in capitals before the macros are
// looked up.
std::optional<std::string> nameRefusal(std::string_view name) {
    const std::string quoted = quotedName(name);
    if (isKeyword(name)) {
        return quoted + " is a C++ keyword, not a name";
    }
    if (name == "String" || name == "std") {
        return quoted + " names " + (name == "std" ? "the standard library" : "the type") +
               "; choose another name";
    }
    // Reads the first character, so the name must not be empty. "_x" and "a__b" are refused here,
    // while "a_b" goes on to the next rules.
    if (name[0] == '_' || name.find("__") != std::string_view::npos) {
        return quoted +
               " is reserved: C++ keeps names beginning with an underscore or "
               "holding a double underscore for the implementation";
    }
    if (writtenInCapitals(name)) {
        return "names written in capitals, such as " + quoted +
               ", are refused: the wrapped program includes the standard library, whose "
               "macros (NULL, EOF, BUFSIZ, ...) are written so";
    }
    // Catches the macros that the rule on capitals lets through, such as linux and unix.
    if (listed(kMacroNames, name)) {
        return quoted +
               " is a macro or a predefined name in the wrapped program; choose "
               "another name";
    }
    return std::nullopt;
}

std::optional<std::string> globalNameRefusal(std::string_view name, GlobalDeclaration declared) {
    // C++ lets a function or a variable share its name with a struct, so a name that only names a
    // struct, such as tm, is refused just for another struct.
    const bool classOnly = listed(kGlobalClassNames, name);
    if (!listed(kGlobalNames, name) || (declared != GlobalDeclaration::kStruct && classOnly)) {
        return std::nullopt;
    }
    const std::string quoted = quotedName(name);
    constexpr const char* kDeclaredGlobally =
        " is declared in the global namespace by the headers a program may include: ";
    // Has no default, so that a compiler can warn when a new kind of declaration is not handled.
    switch (declared) {
        case GlobalDeclaration::kStruct:
            return quoted + kDeclaredGlobally +
                   "a struct of that name would clash with it, or be hidden by it; choose "
                   "another name";
        case GlobalDeclaration::kFunction:
            return quoted + kDeclaredGlobally +
                   "a function of that name would clash with it, or overload it; choose another "
                   "name";
        case GlobalDeclaration::kVariable:
            return quoted + kDeclaredGlobally +
                   "a variable of that name would clash with it; choose another name";
    }
    return std::nullopt;
}

}  // namespace explore
