// SPDX-License-Identifier: MIT
// Which String each trace line acted on, and which expression of the script
// wrote it: the demonstration as the README tells it, a table of scripts whose
// Strings C++ makes and destroys in ways worth telling apart, the rules of
// lifetimes over every example and construct script, and what attribution
// leaves alone.

#include <explore/explorer.h>
#include <explore/run/attribution.h>
#include <explore/run/trace_lines.h>
#include <gtest/gtest.h>
#include <traced_string/observation.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cout_redirect.h"
#include "explored_lifetimes.h"
#include "ran_script.h"
#include "stream_buffers.h"

namespace {

using explore::ObjectKind;
using nlohmann::json;
using Operation = String::Operation;

// One script and the whole text its attributed run must give. Comparing the text as a whole means
// a trace line added, lost, reordered or tied to another String shows up as a difference.
struct AttributionCase {
    // Printed when the comparison fails; it plays no part in the run.
    const char* name;
    // Either bare statements or a program with its own main. The positions in the expected text
    // count from the first character after the raw string's opening parenthesis, so a line added
    // to a script, even a blank one at its top, moves the positions after it.
    const char* script;
    // First a line for each String: its id, kind, name and declaration if it has them, the
    // expression that made it, and its first and last trace lines. Then the trace lines, counted
    // from 0, with neighbours that agree in operation, String and expression joined, as in "7 to
    // 8".
    const char* expected;  // attributionText of its run
};

const AttributionCase kAttributionCases[] = {
    {"temporaries in a chain, destroyed newest first at the end of the full expression",
     R"(String a("a"), b("b"), c("c");
std::cout << a + b + c;
)",
     R"(#0 named a (declared 1:8), made by '"a"'@1:10, lines 0 to 29
#1 named b (declared 1:16), made by '"b"'@1:18, lines 1 to 28
#2 named c (declared 1:24), made by '"c"'@1:26, lines 2 to 27
#3 internal of concatenation, made by 'a + b'@2:14, lines 4 to 12
#4 temporary, made by 'a + b'@2:14, lines 9 to 26
#5 internal of concatenation, made by 'a + b + c'@2:14, lines 14 to 24
#6 temporary, made by 'a + b + c'@2:14, lines 20 to 25
0 textConstructor #0 at '"a"'@1:10
1 textConstructor #1 at '"b"'@1:18
2 textConstructor #2 at '"c"'@1:26
3 concatenation #0 at 'a + b'@2:14
4 lengthConstructor #3 at 'a + b'@2:14
5 subscript #3 at 'a + b'@2:14
6 constSubscript #1 at 'a + b'@2:14
7 to 8 subscript #3 at 'a + b'@2:14
9 copyConstructor #4 at 'a + b'@2:14
10 to 11 constSubscript #3 at 'a + b'@2:14
12 destructor #3 at 'a + b'@2:14
13 concatenation #4 at 'a + b + c'@2:14
14 lengthConstructor #5 at 'a + b + c'@2:14
15 to 16 subscript #5 at 'a + b + c'@2:14
17 constSubscript #2 at 'a + b + c'@2:14
18 to 19 subscript #5 at 'a + b + c'@2:14
20 copyConstructor #6 at 'a + b + c'@2:14
21 to 23 constSubscript #5 at 'a + b + c'@2:14
24 destructor #5 at 'a + b + c'@2:14
25 destructor #6 at 'std::cout << a + b + c'@2:1
26 destructor #4 at 'std::cout << a + b + c'@2:1
27 destructor #2 at ''@3:1
28 destructor #1 at ''@3:1
29 destructor #0 at ''@3:1
)"},
    {"copy elision on return: the returned local is the variable, named for it; a copy where "
     "returns differ",
     R"(#include <traced_string/String.h>
String made() {
    String local("m");
    return local;
}
String copied(bool first) {
    String a("a");
    String b("b");
    if (first) {
        return a;
    }
    return b;
}
int main() {
    String x = made();
    String y = copied(false);
}
)",
     R"(#0 named x (declared 15:12), made by '"m"'@3:18, lines 0 to 8
#1 named a (declared 7:12), made by '"a"'@7:14, lines 1 to 6
#2 named b (declared 8:12), made by '"b"'@8:14, lines 2 to 5
#3 named y (declared 16:12), made by 'b'@12:12, lines 3 to 7
0 textConstructor #0 at '"m"'@3:18
1 textConstructor #1 at '"a"'@7:14
2 textConstructor #2 at '"b"'@8:14
3 copyConstructor #3 at 'b'@12:12
4 constSubscript #2 at 'b'@12:12
5 destructor #2 at 'return b;'@12:5
6 destructor #1 at 'return b;'@12:5
7 destructor #3 at '}'@17:1
8 destructor #0 at '}'@17:1
)"},
    {"a block's end destroys its Strings, the last declared first",
     R"(String outer("o");
{
    String first("f");
    String second("s");
}
)",
     R"(#0 named outer (declared 1:8), made by '"o"'@1:14, lines 0 to 5
#1 named first (declared 3:12), made by '"f"'@3:18, lines 1 to 4
#2 named second (declared 4:12), made by '"s"'@4:19, lines 2 to 3
0 textConstructor #0 at '"o"'@1:14
1 textConstructor #1 at '"f"'@3:18
2 textConstructor #2 at '"s"'@4:19
3 destructor #2 at '}'@5:1
4 destructor #1 at '}'@5:1
5 destructor #0 at ''@6:1
)"},
    {"self-assignment reads nothing; self-append reads the String it appends to",
     R"(String s("a");
s = s;
s += s;
)",
     R"(#0 named s (declared 1:8), made by '"a"'@1:10, lines 0 to 12
#1 internal of append, made by 's += s'@3:1, lines 3 to 11
0 textConstructor #0 at '"a"'@1:10
1 assignment #0 at 's = s'@2:1
2 append #0 at 's += s'@3:1
3 lengthConstructor #1 at 's += s'@3:1
4 subscript #1 at 's += s'@3:1
5 constSubscript #0 at 's += s'@3:1
6 to 7 subscript #1 at 's += s'@3:1
8 assignment #0 at 's += s'@3:1
9 to 10 constSubscript #1 at 's += s'@3:1
11 destructor #1 at 's += s'@3:1
12 destructor #0 at ''@4:1
)"},
    {"a const String is read through the read-only subscript",
     R"(const String c("ab");
char x = c[1];
String copy(c);
)",
     R"(#0 named c (declared 1:14), made by '"ab"'@1:16, lines 0 to 6
#1 named copy (declared 3:8), made by 'c'@3:13, lines 2 to 5
0 textConstructor #0 at '"ab"'@1:16
1 constSubscript #0 at 'c[1]'@2:10
2 copyConstructor #1 at 'c'@3:13
3 to 4 constSubscript #0 at 'c'@3:13
5 destructor #1 at ''@4:1
6 destructor #0 at ''@4:1
)"},
    {"struct members and array elements, nested, named as the script writes them",
     R"(#include <traced_string/String.h>
struct Entry {
    String name;
    String items[2];
};
int main() {
    Entry entries[2] = {{"a", {"b"}}};
    entries[1].items[0] = entries[0].name;
}
)",
     R"(#0 member entries[0].name (declared 7:11), made by '"a"'@7:26, lines 0 to 13
#1 element entries[0].items[0] (declared 7:11), made by '"b"'@7:32, lines 1 to 12
#2 element entries[0].items[1] (declared 7:11), made by '{"b"}'@7:31, lines 2 to 11
#3 member entries[1].name (declared 7:11), made by '{{"a", {"b"}}}'@7:24, lines 3 to 10
#4 element entries[1].items[0] (declared 7:11), made by '{{"a", {"b"}}}'@7:24, lines 4 to 9
#5 element entries[1].items[1] (declared 7:11), made by '{{"a", {"b"}}}'@7:24, lines 5 to 8
0 textConstructor #0 at '"a"'@7:26
1 textConstructor #1 at '"b"'@7:32
2 defaultConstructor #2 at '{"b"}'@7:31
3 defaultConstructor #3 at '{{"a", {"b"}}}'@7:24
4 defaultConstructor #4 at '{{"a", {"b"}}}'@7:24
5 defaultConstructor #5 at '{{"a", {"b"}}}'@7:24
6 assignment #4 at 'entries[1].items[0] = entries[0].name'@8:5
7 constSubscript #0 at 'entries[1].items[0] = entries[0].name'@8:5
8 destructor #5 at '}'@9:1
9 destructor #4 at '}'@9:1
10 destructor #3 at '}'@9:1
11 destructor #2 at '}'@9:1
12 destructor #1 at '}'@9:1
13 destructor #0 at '}'@9:1
)"},
    {"a by-value parameter is made from its argument and dies with the caller's full expression",
     R"(#include <traced_string/String.h>
int length(String s) { return s.getLength(); }
int main() {
    String word("ab");
    int n = length(word) + length(word + "c");
}
)",
     R"(#0 named word (declared 4:12), made by '"ab"'@4:17, lines 0 to 20
#1 parameter s (declared 2:19), made by 'word'@5:20, lines 1 to 19
#2 temporary, made by '"c"'@5:42, lines 4 to 18
#3 internal of concatenation, made by 'word + "c"'@5:35, lines 6 to 16
#4 parameter s (declared 2:19), made by 'word + "c"'@5:35, lines 12 to 17
0 textConstructor #0 at '"ab"'@4:17
1 copyConstructor #1 at 'word'@5:20
2 to 3 constSubscript #0 at 'word'@5:20
4 textConstructor #2 at '"c"'@5:42
5 concatenation #0 at 'word + "c"'@5:35
6 lengthConstructor #3 at 'word + "c"'@5:35
7 to 8 subscript #3 at 'word + "c"'@5:35
9 constSubscript #2 at 'word + "c"'@5:35
10 to 11 subscript #3 at 'word + "c"'@5:35
12 copyConstructor #4 at 'word + "c"'@5:35
13 to 15 constSubscript #3 at 'word + "c"'@5:35
16 destructor #3 at 'word + "c"'@5:35
17 destructor #4 at 'n = length(word) + length(word + "c")'@5:9
18 destructor #2 at 'n = length(word) + length(word + "c")'@5:9
19 destructor #1 at 'n = length(word) + length(word + "c")'@5:9
20 destructor #0 at '}'@6:1
)"},
    {"a temporary bound to a const reference lives until the reference's block ends",
     R"(String a("a");
{
    const String& r = a + a;
    String after("z");
}
)",
     R"(#0 named a (declared 1:8), made by '"a"'@1:10, lines 0 to 14
#1 internal of concatenation, made by 'a + a'@3:23, lines 2 to 10
#2 temporary, made by 'a + a'@3:23, lines 7 to 13
#3 named after (declared 4:12), made by '"z"'@4:18, lines 11 to 12
0 textConstructor #0 at '"a"'@1:10
1 concatenation #0 at 'a + a'@3:23
2 lengthConstructor #1 at 'a + a'@3:23
3 subscript #1 at 'a + a'@3:23
4 constSubscript #0 at 'a + a'@3:23
5 to 6 subscript #1 at 'a + a'@3:23
7 copyConstructor #2 at 'a + a'@3:23
8 to 9 constSubscript #1 at 'a + a'@3:23
10 destructor #1 at 'a + a'@3:23
11 textConstructor #3 at '"z"'@4:18
12 destructor #3 at '}'@5:1
13 destructor #2 at '}'@5:1
14 destructor #0 at ''@6:1
)"},
    {"a for statement's own String dies after its condition's last test",
     R"(for (String t("t"); t.getLength() < 2; t += "u") {
}
)",
     R"(#0 named t (declared 1:13), made by '"t"'@1:15, lines 0 to 13
#1 temporary, made by '"u"'@1:45, lines 1 to 12
#2 internal of append, made by 't += "u"'@1:40, lines 3 to 11
0 textConstructor #0 at '"t"'@1:15
1 textConstructor #1 at '"u"'@1:45
2 append #0 at 't += "u"'@1:40
3 lengthConstructor #2 at 't += "u"'@1:40
4 subscript #2 at 't += "u"'@1:40
5 constSubscript #1 at 't += "u"'@1:40
6 to 7 subscript #2 at 't += "u"'@1:40
8 assignment #0 at 't += "u"'@1:40
9 to 10 constSubscript #2 at 't += "u"'@1:40
11 destructor #2 at 't += "u"'@1:40
12 destructor #1 at 't += "u"'@1:40
13 destructor #0 at 't.getLength() < 2'@1:21
)"},
};

// EXPECT rather than ASSERT lets the remaining cases run after one fails, and the message carries
// the script so the positions can be read against it.
TEST(ExplorerAttribution, TiesEachLineOfTheTableToItsString) {
    for (const AttributionCase& one : kAttributionCases) {
        const explore::Results results = attributedScript(one.script);
        EXPECT_EQ(attributionText(results), one.expected) << one.name << ":\n" << one.script;
    }
}

// What the views and the JSON call each String of a script: "#id kind label",
// one line for each, in the order they were made.
struct LabelCase {
    // Tells the case apart in the messages of the three checks made on it.
    const char* name;
    // These scripts have a main and classes holding Strings, since the labels under test depend on
    // the object a String is part of.
    const char* script;
    // A line such as "#0 temporary temporary String("ann") (9:12)" repeats no word by mistake: the
    // first "temporary" is the kind, and the second begins the label, which goes on with the
    // expression and its position.
    const char* expected;
};

// A String inside an unnamed object is labelled by that object and then the path to the member. In
// the first case Card(String("temp")) makes two Strings: #2, the argument, labelled by its own
// expression at 10:18, and #3, the copy the constructor puts in the member, labelled by the Card
// at 10:13 followed by ".name". In the case of a local returned without a copy, one declaration
// gives three labels: d.name, e.name and a temporary's, one for each call of make().
const LabelCase kLabelCases[] = {
    {"a temporary of a class and a function's result, each named for its own expression",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
    int size() const { return name.getLength(); }
};
Card make() { return Card(String("made")); }
int main() {
    Card c(String("ann"));
    int n = Card(String("temp")).size() + make().size();
    Card d = c;
}
)",
     R"(#0 temporary temporary String("ann") (9:12)
#1 member c.name
#2 temporary temporary String("temp") (10:18)
#3 temporary temporary Card(String("temp")) (10:13).name
#4 temporary temporary String("made") (7:27)
#5 temporary temporary make() (10:43).name
#6 member d.name
)"},
    {"a by-value parameter of a class, from an object, a temporary and a function's result",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
Card make() { return Card(String("made")); }
int length(Card card) { return card.name.getLength(); }
int main() {
    Card c(String("c"));
    int n = length(c) + length(Card(String("t"))) + length(make());
}
)",
     R"(#0 temporary temporary String("c") (9:12)
#1 member c.name
#2 member card.name
#3 temporary temporary String("t") (10:37)
#4 member card.name
#5 temporary temporary String("made") (6:27)
#6 member card.name
)"},
    {"elements of an array of a class, one returned by a function without a copy",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
Card make() {
    Card local(String("m"));
    return local;
}
int main() {
    Card a[2] = {Card(String("x")), make()};
}
)",
     R"(#0 temporary temporary String("x") (11:23)
#1 member a[0].name
#2 temporary temporary String("m") (7:16)
#3 member a[1].name
)"},
    {"members of members, of a variable, of a temporary and of a function's result",
     R"(#include <traced_string/String.h>
struct Inner { String name; };
struct Outer { Inner inner; int n; };
Outer make() { return Outer{{String("r")}, 3}; }
int main() {
    Outer o{{String("i")}, 1};
    int n = Outer{{String("t")}, 2}.inner.name.getLength() + make().inner.name.getLength();
}
)",
     R"(#0 member o.inner.name
#1 temporary temporary Outer{{String("t")}, 2} (7:13).inner.name
#2 temporary temporary make() (7:62).inner.name
)"},
    {"temporaries of a class bound to const references, declared and as a parameter",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
Card make() { return Card(String("m")); }
int length(const Card& card) { return card.name.getLength(); }
int main() {
    const Card& kept = Card(String("k"));
    const Card& result = make();
    int n = length(Card(String("p")));
}
)",
     R"(#0 temporary temporary String("k") (9:29)
#1 temporary temporary Card(String("k")) (9:24).name
#2 temporary temporary String("m") (6:27)
#3 temporary temporary make() (10:26).name
#4 temporary temporary String("p") (11:25)
#5 temporary temporary Card(String("p")) (11:20).name
)"},
    {"a local returned without a copy is named for what each caller makes of it",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
Card make() {
    Card local(String("x"));
    return local;
}
String shout() {
    String s("hi");
    return s;
}
int main() {
    Card d = make();
    Card e = make();
    int n = make().name.getLength() + shout().getLength();
    String x = shout();
    String y = shout();
}
)",
     R"(#0 temporary temporary String("x") (7:16)
#1 member d.name
#2 temporary temporary String("x") (7:16)
#3 member e.name
#4 temporary temporary String("x") (7:16)
#5 temporary temporary make() (17:13).name
#6 temporary temporary shout() (17:39)
#7 named x
#8 named y
)"},
    {"the Strings two calls return, alive at once, each named for its call",
     R"(#include <traced_string/String.h>
String plain() { return String("p"); }
int main() {
    int n = plain().getLength() + plain().getLength();
}
)",
     R"(#0 temporary temporary plain() (4:13)
#1 temporary temporary plain() (4:35)
)"},
    {"a ?: of temporaries: the operand chosen names what it makes",
     R"(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
int main() {
    bool first = false;
    int n = (first ? Card(String("a")) : Card(String("b"))).name.getLength();
    int m = (first ? String("c") : String("d")).getLength();
}
)",
     R"(#0 temporary temporary String("b") (8:47)
#1 temporary temporary Card(String("b")) (8:42).name
#2 temporary temporary String("d") (9:36)
)"},
};

// "#id kind label" for each of the run's Strings, as the views label them.
std::string labelsText(const explore::Results& results) {
    // Indexed by the numeric value of ObjectKind, so the order here must be the order of the
    // enumerators. A kind added to the end without a word here makes at() throw instead of reading
    // past the array.
    constexpr std::array<const char*, 7> kKinds = {"named",     "parameter", "member",  "element",
                                                   "temporary", "heap",      "internal"};
    // Built once from the whole results and then asked for each String in turn.
    const explore::Labels labels(results);
    std::string text;
    // Keeps the order of results.objects, which the expected text also relies on: an object out of
    // place fails the comparison even if its label is right.
    for (const explore::TracedObject& object : results.objects) {
        text += "#" + std::to_string(object.id) + " " +
                kKinds.at(static_cast<std::size_t>(object.kind)) + " " + labels(object) + "\n";
    }
    return text;
}

// The same, as a JSON document's "objects" give them.
std::string labelsTextOf(const json& document) {
    // Has to give the same layout as labelsText, since both are compared with the same expected
    // text. That also ties the kind words written in the JSON to those of kKinds.
    std::string text;
    // at() throws if a key is missing, which fails the test; operator[] on a const document has no
    // defined result for an absent key.
    for (const json& object : document.at("objects")) {
        text += "#" + std::to_string(object.at("id").get<int>()) + " " +
                object.at("kind").get<std::string>() + " " + object.at("label").get<std::string>() +
                "\n";
    }
    return text;
}

// The "objects" of a document whose name is not what the script calls them:
// a temporary, or a part of one, has no name and no declaration; any other
// String's name is its label. "" if there are none.
std::string namingFaults(const json& document) {
    // Gathers the faulty objects instead of stopping at the first, so one failure message shows
    // them all.
    std::string faults;
    for (const json& object : document.at("objects")) {
        const std::string kind = object.at("kind").get<std::string>();
        // A String that is a member of a temporary class object has the kind "temporary" too, as
        // #3 of the first label case does, so it falls under this rule and not under that of
        // members.
        const bool unnamed = kind == "temporary" || kind == "heap" || kind == "internal";
        // For an unnamed kind, either a name or a declaration is a fault. For the others the name
        // must equal the label, so a null name is caught there as well, because null never equals
        // a string.
        if (unnamed ? !object.at("name").is_null() || !object.at("declared").is_null()
                    : object.at("name") != object.at("label")) {
            // The whole object is dumped, so the message shows its id and label beside the name at
            // fault.
            faults += object.dump() + "\n";
        }
    }
    return faults;
}

// Puts each script through three checks: the labels asked for directly, the same labels read back
// from the JSON, and the agreement of names with labels inside the JSON. If the first passes and
// the second fails, the fault lies in the writing of the JSON and not in the labelling.
TEST(ExplorerAttribution, LabelsEachStringOfTheTableForTheObjectItIsPartOf) {
    for (const LabelCase& one : kLabelCases) {
        const explore::Results results = attributedScript(one.script);
        EXPECT_EQ(labelsText(results), one.expected) << one.name << ":\n" << one.script;
        // Parsed back rather than compared as text, so the spacing and the order of keys in the
        // JSON do not matter here.
        const json document = json::parse(explore::toJson(explore::Outcome(results)));
        EXPECT_EQ(labelsTextOf(document), one.expected) << "in the JSON, " << one.name;
        EXPECT_EQ(namingFaults(document), "") << one.name;
    }
}

// The Strings of one variable's members and elements share the parts of its
// name, each a view of the script: a long name is held once, however many
// Strings it names, and a part holding no String (the ints) takes none.
TEST(ExplorerAttribution, TheStringsOfOneVariableShareTheirNamesParts) {
    // Two Pairs of two Strings each make four Strings; the 200 ints beside them must leave no mark
    // on the names.
    const explore::Results results = attributedScript(
        "#include <traced_string/String.h>\n"
        "struct Pair { int counts[100]; String items[2]; };\n"
        "int main() { Pair pairs[2]; }\n");
    // In the order of construction: array elements are made from the lowest index up, so both
    // items of pairs[0] come before those of pairs[1].
    const std::vector<std::string> expected = {"pairs[0].items[0]", "pairs[0].items[1]",
                                               "pairs[1].items[0]", "pairs[1].items[1]"};
    // An ASSERT, because the loop below indexes objects by the length of expected.
    ASSERT_EQ(results.objects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(explore::nameOf(results, results.objects[i]), expected[i]);
    }
    // pairs; pairs[0], its items and their two elements; the same of pairs[1].
    EXPECT_EQ(results.names.size(), 9U);
    // The text held by the results is the one to compare with: the literal passed above may lie at
    // another address even though its characters are the same.
    const std::string_view script = *results.script;
    for (const explore::NamePart& part : results.names) {
        // Compares addresses, not characters: a name copied into storage of its own would read the
        // same and still fail. Parts with an empty name have no text to place, so they pass.
        EXPECT_TRUE(part.name.empty() || (part.name.data() >= script.data() &&
                                          part.name.data() < script.data() + script.size()))
            << part.name;
    }
}

// The demonstration's trace lines, as the README's table tells them: which
// operation wrote each and which String it acted on.
TEST(ExplorerAttribution, TiesTheDemonstrationsLinesToTheStringsTheReadmeNames) {
    // The path is joined by literal concatenation, so EXPLORE_EXAMPLES must expand to a string
    // literal.
    const std::string script = fileContents(EXPLORE_EXAMPLES "/01-demonstration.cpp");
    const explore::Results results = attributedScript(script);
    // The values are used as indexes into ids below, so the enumerators and that list must stay in
    // the same order.
    enum Who { kS1, kS2, kWorking };
    // What one trace line must be: its operation and the String it acted on.
    struct Expected {
        Operation operation;
        Who who;
    };
    std::vector<Expected> expected = {
        {Operation::kTextConstructor, kS1},         // 1
        {Operation::kTextConstructor, kS2},         // 2
        {Operation::kAppend, kS1},                  // 3
        {Operation::kLengthConstructor, kWorking},  // 4
    };
    // Three writes to the working String with no traced read between them.
    for (int i = 0; i < 3; ++i) {  // 5 to 7
        expected.push_back({Operation::kSubscript, kWorking});
    }
    for (int i = 0; i < 3; ++i) {  // 8 to 13
        expected.push_back({Operation::kConstSubscript, kS2});
        expected.push_back({Operation::kSubscript, kWorking});
    }
    expected.push_back({Operation::kSubscript, kWorking});  // 14
    expected.push_back({Operation::kAssignment, kS1});      // 15
    // The assignment reads back the six characters written above, three by the first loop and
    // three by the second.
    for (int i = 0; i < 6; ++i) {                           // 16 to 21
        expected.push_back({Operation::kConstSubscript, kWorking});
    }
    expected.push_back({Operation::kDestructor, kWorking});  // 22; 23 is printed
    expected.push_back({Operation::kDestructor, kS2});       // 24
    expected.push_back({Operation::kDestructor, kS1});       // 25

    // Must hold before the three references below are bound to the elements.
    ASSERT_EQ(results.objects.size(), 3U);
    const explore::TracedObject& s1 = results.objects[0];
    const explore::TracedObject& s2 = results.objects[1];
    const explore::TracedObject& working = results.objects[2];
    EXPECT_EQ(s1.kind, ObjectKind::kNamed);
    EXPECT_EQ(explore::nameOf(results, s1), "s1");
    EXPECT_EQ(s2.kind, ObjectKind::kNamed);
    EXPECT_EQ(explore::nameOf(results, s2), "s2");
    EXPECT_EQ(working.kind, ObjectKind::kInternal);
    EXPECT_EQ(working.madeIn, Operation::kAppend);
    // -1 stands for no name, as the script declares no variable for this String.
    EXPECT_EQ(working.name, -1);
    // Made at the README's line 4 and destroyed at its line 22.
    EXPECT_EQ(working.constructed, 3U);
    EXPECT_EQ(working.destroyed, 21U);
    // In the order of Who. The ids are taken from the objects, so the loop below does not assume
    // what numbers they have.
    const std::vector<int> ids = {s1.id, s2.id, working.id};
    ASSERT_EQ(results.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results.lines[i].operation, expected[i].operation) << "trace line " << i;
        EXPECT_EQ(results.lines[i].object, ids[static_cast<std::size_t>(expected[i].who)])
            << "trace line " << i;
    }
    // The append's 20 lines are all s1 += s2's, on the script's line 5.
    for (std::size_t i = 2; i < 22; ++i) {
        const explore::SourceRange& span = results.spanOf(results.lines[i]);
        EXPECT_EQ(span.line, 5) << "trace line " << i;
        EXPECT_EQ(span.column, 1) << "trace line " << i;
        // The end column is one past the last character: "s1 += s2" has 8 characters, so starting
        // at column 1 it ends at 9.
        EXPECT_EQ(span.endColumn, 9) << "trace line " << i;
    }
}

// The calls of each operation that the trace lines in the output of
// `statement` were written by, read from the output itself.
std::array<std::uint64_t, String::kOperationCount> callsInOutput(
    const explore::Results& results, const explore::StatementRun& statement) {
    // Collects the counts over all the pieces. They come from the text of the output and not from
    // results.lines, so listingFault has two separate accounts to set against each other.
    explore::Cost read;
    // An output can mix trace lines with what the script printed. The printed pieces are skipped,
    // so a script that prints text resembling a trace line does not raise the count.
    explore::forEachPiece(results, statement.output, [&read](std::string_view piece, bool printed) {
        if (!printed) {
            explore::countTraceLines(piece, read);
        }
    });
    return read.calls;
}

// Why the statements' runs do not list the lines in order, each run its own,
// with the calls its output holds, or "".
std::string listingFault(const explore::Results& results) {
    // The index at which the next statement run has to begin. It moves on by each run's count of
    // trace lines, so neither a gap nor an overlap between runs can pass.
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < results.statements.size(); ++i) {
        const explore::StatementRun& statement = results.statements[i];
        // With runs of 3 and 2 trace lines, the first must begin at 0 and the second at 3, and the
        // list must then end at 5.
        if (statement.firstLine != next) {
            return "statement run " + std::to_string(i) + " begins at line " +
                   std::to_string(statement.firstLine) + ", not " + std::to_string(next);
        }
        // Counted afresh for each run, so that a surplus in one cannot make up for a shortage in
        // another.
        explore::Cost counted;
        for (std::uint64_t line = next; line < next + statement.cost.traceLines; ++line) {
            // at() throws if a run claims more lines than were listed, so a count that is too
            // large ends the test with an error instead of reading past the end.
            ++counted.calls[static_cast<std::size_t>(results.lines.at(line).operation)];
        }
        // Compares the count of each operation, not just the total, so a line listed under the
        // wrong operation is found even when the number of lines is right.
        if (counted.calls != callsInOutput(results, statement)) {
            return "statement run " + std::to_string(i) +
                   "'s lines are not the calls its output holds";
        }
        next += statement.cost.traceLines;
    }
    // Lines left over belong to no statement run. A run with no statements and no lines passes.
    return next == results.lines.size() ? "" : "lines after the last statement's";
}

// Strings made and ended in every order, from pools of addresses so small
// that the table stays small and crowded, or so large that it grows, are
// each found while live and never after, as a map of them says.
TEST(ExplorerLiveStrings, FindEachLiveStringAfterAnyOrderOfEnding) {
    // Addresses to look up, never Strings to read: 8 bytes apart, as the
    // table drops the low 3 bits, and one run of them in one array.
    static std::array<std::uint64_t, 4096> storage{};
    // The fixed seed makes a failure repeatable. The numbers are reduced with % rather than by a
    // standard distribution, whose results may differ between libraries, while the sequence of
    // mt19937 is fixed by the standard.
    std::mt19937 random(7);
    // The number of draws, and so an upper bound on how many Strings can be live at once. The
    // table and its model start empty for each pool.
    for (const std::size_t pool : {std::size_t{40}, std::size_t{300}, std::size_t{4096}}) {
        std::vector<const String*> addresses;
        // The draws may repeat, so a pool can hold fewer different addresses than its size. That
        // does no harm, since the model goes by address and not by position in the pool.
        for (std::size_t i = 0; i < pool; ++i) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a key only
            addresses.push_back(
                reinterpret_cast<const String*>(&storage[random() % storage.size()]));
        }
        explore::LiveStrings table;
        // The plain map whose answers the table must match.
        std::map<const String*, int> model;
        // The step serves as the object's number, so an address inserted again gets a new value.
        // An entry left over from an earlier life is then caught by its value, even though the
        // address is live.
        for (int step = 0; step < 60000; ++step) {
            const String* string = addresses[random() % pool];
            // Insertion happens only while the address is not live, and erasure only while it is,
            // so the table never sees a double insert or an erase of something absent. An absent
            // address drawn is always inserted and a live one is erased half the time, so the live
            // share settles near two thirds: about 27 of 40 different addresses.
            if (model.count(string) == 0) {
                table.insert(string, step);
                model[string] = step;
            } else if (random() % 2 == 0) {
                table.erase(string);
                model.erase(string);
            }
            // Looks up the address just drawn, whether it was changed or left alone, and another
            // at random, which may be live, ended or never used.
            for (const String* probe : {string, addresses[random() % pool]}) {
                const auto found = model.find(probe);
                // The table must answer -1 for an address that is not live. Steps start at 0, so
                // no stored number can be mistaken for that.
                ASSERT_EQ(table.find(probe), found == model.end() ? -1 : found->second)
                    << pool << " addresses, step " << step;
            }
            // A full sweep finds a live entry lost when some other one was erased, which the two
            // probes could miss. Doing it once in 100 steps keeps the time bounded, as the model
            // can hold thousands of entries.
            if (step % 100 == 0) {
                for (const auto& [live, object] : model) {
                    ASSERT_EQ(table.find(live), object) << pool << " addresses, step " << step;
                }
            }
        }
    }
}

TEST(ExplorerAttribution, EveryExampleAndConstructKeepsTheRulesOfLifetimes) {
    const std::vector<std::filesystem::path> scripts = exampleAndConstructScripts();
    // Without this, a folder that was empty or not found would let the loops below pass without
    // checking a thing.
    ASSERT_GT(scripts.size(), 40U);
    for (const std::filesystem::path& path : scripts) {
        // C++ leaves the order in which the operands of an operator such as + are evaluated
        // unspecified, so the rules have to hold whichever side goes first.
        for (const auto order :
             {explore::OperandOrder::kLeftFirst, explore::OperandOrder::kRightFirst}) {
            const explore::Results results = attributedScript(fileContents(path.string()), order);
            const std::string name =
                path.filename().string() + " " + std::string(explore::orderName(order));
            EXPECT_TRUE(results.attributed) << name;
            // The fault comes back as text, "" for none, so a failure says what rule was broken
            // and, through name, for which script and order.
            EXPECT_EQ(lifetimes::faultOf(results), "") << name;
            EXPECT_EQ(listingFault(results), "") << name;
            for (const explore::TracedObject& object : results.objects) {
                // Lines of a script count from 1, so a smaller number would mean that no
                // expression was recorded as making the String.
                EXPECT_GE(object.madeBy.line, 1) << name << ": String " << object.id;
                // A declared line of 0 means no declaration. Comparing the two conditions for
                // equality checks both directions: the three unnamed kinds must have none, and the
                // other kinds must have one.
                EXPECT_EQ(object.declaredLine != 0, object.kind != ObjectKind::kTemporary &&
                                                        object.kind != ObjectKind::kHeap &&
                                                        object.kind != ObjectKind::kInternal)
                    << name << ": String " << object.id;
            }
            for (const explore::SourceRange& span : results.spans) {
                EXPECT_GE(span.line, 1) << name;
                // A span may end on a later line, where the columns say nothing about order, or on
                // its own line no earlier than it starts. Equal columns are allowed, since a span
                // can be empty.
                EXPECT_TRUE(span.endLine > span.line ||
                            (span.endLine == span.line && span.endColumn >= span.column))
                    << name;
            }
        }
    }
}

TEST(ExplorerAttribution, LeavesTheBytesAndTheStatementsAsTheyAre) {
    for (const std::filesystem::path& path : exampleAndConstructScripts()) {
        const std::string script = fileContents(path.string());
        // The same script run twice, first without attribution as the measure and then with it.
        const explore::Results plain = ranScript(script);
        const explore::Results attributed = attributedScript(script);
        // Observing the Strings must neither add to the output nor take from it, so the raw bytes
        // have to be identical.
        EXPECT_EQ(attributed.raw, plain.raw) << path;
        // The loop indexes both lists by the size of one, so a difference in length has to stop
        // the test here.
        ASSERT_EQ(attributed.statements.size(), plain.statements.size()) << path;
        for (std::size_t i = 0; i < plain.statements.size(); ++i) {
            EXPECT_EQ(explore::costOf(attributed, attributed.statements[i]).calls,
                      explore::costOf(plain, plain.statements[i]).calls)
                << path;
            // Where each statement's output ends must not move either, or the same bytes would be
            // shared out differently among the statements.
            EXPECT_EQ(attributed.statements[i].output.end, plain.statements[i].output.end) << path;
        }
        // Confirms that the first run really was unattributed; if both were attributed, the
        // comparisons above would show nothing.
        EXPECT_FALSE(plain.attributed);
        EXPECT_TRUE(plain.objects.empty() && plain.lines.empty() && plain.spans.empty()) << path;
    }
}

TEST(ExplorerAttribution, NeedsTheStatementsListed) {
    explore::Options options;
    options.attribution = true;
    // Attribution is asked for while the listing of statements it needs is switched off.
    options.statements = false;
    const explore::Outcome outcome = explore::run("String a(\"a\");", "test.cpp", options);
    // std::get throws if the outcome holds something other than Results, so a refusal fails the
    // test. The combination must still run, just without attribution.
    const auto& results = std::get<explore::Results>(outcome);
    EXPECT_FALSE(results.attributed);
    EXPECT_TRUE(results.lines.empty());
}

TEST(ExplorerAttribution, StopsObservingWhenTheRunEndsOrIsRefused) {
    // Run for what it leaves behind; its results are not looked at.
    attributedScript("String a(\"a\");\na += a;\n");
    // A null return is read as no observer being left in place by the run before.
    EXPECT_EQ(traced_string::observeTraces(nullptr), nullptr);
    explore::Options options;
    options.attribution = true;
    // The loop in the script below never ends by itself, so this limit is what brings the refusal,
    // while the String a is still in scope. This covers leaving a run midway, not just at its
    // normal end.
    options.maxSteps = 10;
    refusalOf("String a(\"a\");\nwhile (true) {\n    String b(a);\n}\n", options);
    EXPECT_EQ(traced_string::observeTraces(nullptr), nullptr);
}

TEST(ExplorerAttribution, ALineOnAStringTheRunDidNotMakeIsAFaultOfItsOwn) {
    // Strings write their trace lines to cout, and the redirect keeps them out of the test's own
    // output. The buffer is declared first so that it outlives the redirect using it.
    CaptureBuffer discarded;
    const CoutRedirect redirect(discarded);
    // Made before the Attribution exists, so its construction is not observed and its address is
    // unknown to the run.
    const String before("x");
    explore::Results results;
    explore::Attribution attribution(results);
    attribution.setSpan(0);
    // Gives index 0, set just above, an element to refer to. No trace line is written between the
    // two calls, so their order does not matter here.
    results.spans.emplace_back();
    // Shows that there is no fault yet, so the throw below can come only from the read between the
    // two checks.
    EXPECT_NO_THROW(attribution.check());
    // before is const, so this is the read-only subscript. It writes a trace line on a String that
    // the attribution never saw made; the cast discards the character.
    static_cast<void>(before[0]);
    // The fault is reported when check() is called and not out of the subscript itself.
    EXPECT_THROW(attribution.check(), std::logic_error);
    // The lifetime rules must find the same fault in the results alone, without the Attribution
    // that saw it.
    EXPECT_NE(lifetimes::faultOf(results), "");
}

// Paused, as for a stretch of later iterations folded, the lines name no
// String; a String made before the pause may end within it, and one made
// within it that outlives it is made a temporary of its line as it ends.
TEST(ExplorerAttribution, PausedLinesNameNoStringButWhatOutlivesThePauseIsMade) {
    CaptureBuffer discarded;
    const CoutRedirect redirect(discarded);
    explore::Results results;
    // Span 0, which the lines written from here on refer to.
    results.spans.emplace_back();
    explore::Attribution attribution(results);
    attribution.setSpan(0);
    auto before = std::make_unique<String>("x");
    attribution.pause(true);
    {
        const String within("y");
        static_cast<void>(within[0]);
    }
    before.reset();
    attribution.pause(false);
    EXPECT_NO_THROW(attribution.check());
    // Paused lines are still listed, one for each written, so the indexes of later lines stay
    // right; what they lack is a String.
    ASSERT_EQ(results.lines.size(), 5U);
    for (const std::size_t i : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        EXPECT_EQ(results.lines[i].object, -1) << i;  // on the String made within
    }
    EXPECT_EQ(results.lines[4].object, 0);  // made before, ended within
    EXPECT_EQ(results.objects.at(0).destroyed, 4U);
    attribution.pause(true);
    auto outliving = std::make_unique<String>("z");
    { const String within("w"); }
    attribution.pause(false);
    // Two objects: the first String and this outliving one. The two that lived and died inside a
    // pause never become objects.
    ASSERT_EQ(results.objects.size(), 2U);
    // The object is made when the pause ends but dated back to the line that constructed it.
    EXPECT_EQ(results.objects[1].constructed, 5U);
    EXPECT_EQ(results.lines[5].object, 1);
    outliving.reset();
    EXPECT_EQ(results.objects[1].destroyed, 8U);
    EXPECT_NO_THROW(attribution.check());
}

TEST(ExplorerAttribution, ALineWrittenWithNoSpanIsAFaultOfItsOwn) {
    CaptureBuffer discarded;
    const CoutRedirect redirect(discarded);
    explore::Results results;
    explore::Attribution attribution(results);
    // Its construction writes a trace line while no span has been set and results.spans is empty,
    // so there is no expression to tie the line to.
    const String made("x");
    EXPECT_THROW(attribution.check(), std::logic_error);
}

}  // namespace
