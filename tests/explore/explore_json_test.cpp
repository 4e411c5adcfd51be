// SPDX-License-Identifier: MIT
// The JSON view written as it goes: the document says what the results and
// the refusals hold, its strings are escaped as nlohmann::json escapes them,
// and a stream failing part way through is left failed.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "ran_script.h"

namespace {

using nlohmann::json;

std::string streamed(const explore::Outcome& outcome) {
    std::ostringstream out;
    explore::writeJson(out, outcome);
    EXPECT_TRUE(out.good());
    return out.str();
}

// `bytes` as a JSON string holds them, by nlohmann's own rules: invalid UTF-8
// replaced with U+FFFD.
std::string asJsonText(std::string_view bytes) {
    return json::parse(
               json(std::string(bytes)).dump(-1, ' ', false, json::error_handler_t::replace))
        .get<std::string>();
}

// Whether `bytes` are valid UTF-8, by nlohmann's own rules: its strict dump
// refuses any that are not.
bool validUtf8(std::string_view bytes) {
    try {
        static_cast<void>(json(std::string(bytes)).dump());
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// The bytes that base64 `text` (RFC 4648, padded) encodes; a character
// outside its alphabet fails the calling test.
std::string decodedBase64(const std::string& text) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_EQ(text.size() % 4, 0U) << text;
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const std::size_t value = kAlphabet.find(c);
        EXPECT_NE(value, std::string_view::npos) << text;
        bits = (bits << 6U | static_cast<unsigned>(value)) & 0xFFFFFFU;
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> static_cast<unsigned>(held)) & 0xFFU);
        }
    }
    return bytes;
}

// The exact bytes of the string `key` of `object`: those its `keyBase64`
// gives if it has one, else the string itself.
std::string exactBytes(const json& object, const std::string& key) {
    const std::string encoded = key + "Base64";
    return object.contains(encoded) ? decodedBase64(object[encoded].get<std::string>())
                                    : object[key].get<std::string>();
}

// Checks that the string `key` of `object` holds `bytes` as a JSON string can
// (invalid UTF-8 as U+FFFD) and, beside it exactly where they are not valid
// UTF-8, `keyBase64` with their exact bytes.
void expectBytes(const json& object, const std::string& key, std::string_view bytes) {
    EXPECT_EQ(object[key], asJsonText(bytes)) << key;
    EXPECT_EQ(object.contains(key + "Base64"), !validUtf8(bytes)) << key;
    EXPECT_EQ(exactBytes(object, key), bytes) << key;
}

// The keys of "calls", in the order of String::Operation.
const std::vector<std::string> kCallKeys = {
    "defaultConstructor", "lengthConstructor", "textConstructor",
    "copyConstructor",    "destructor",        "subscript",
    "constSubscript",     "assignment",        "append",
    "concatenation"};

// Checks a cost's entry: its figures, and its "calls" naming each operation
// called, with its count, and no other.
void expectCost(const json& entry, const explore::Cost& cost, const std::string& where) {
    EXPECT_EQ(entry["traceLines"], cost.traceLines) << where;
    EXPECT_EQ(entry["allocations"], cost.allocations) << where;
    EXPECT_EQ(entry["allocatedBytes"], cost.allocatedBytes) << where;
    EXPECT_EQ(entry.size(), 4U) << where;
    json calls = json::object();
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        if (cost.calls[i] != 0) {
            calls[kCallKeys[i]] = cost.calls[i];
        }
    }
    EXPECT_EQ(entry["calls"], calls) << where;
}

json rangeOf(const explore::SourceRange& range) {
    return {{"line", range.line},
            {"column", range.column},
            {"endLine", range.endLine},
            {"endColumn", range.endColumn}};
}

// "objects" as the results hold them.
json objectsOf(const explore::Results& results) {
    constexpr std::array<const char*, 7> kKinds = {"named",     "parameter", "member",  "element",
                                                   "temporary", "heap",      "internal"};
    json objects = json::array();
    for (const explore::TracedObject& object : results.objects) {
        const bool internal = object.kind == explore::ObjectKind::kInternal;
        objects.push_back(
            {{"id", object.id},
             {"kind", kKinds.at(static_cast<std::size_t>(object.kind))},
             {"name", object.name < 0 || object.kind == explore::ObjectKind::kTemporary
                          ? json(nullptr)
                          : json(explore::nameOf(results, object))},
             {"label", asJsonText(explore::labelOf(results, object))},
             {"declared", object.declaredLine == 0 ? json(nullptr)
                                                   : json{{"line", object.declaredLine},
                                                          {"column", object.declaredColumn}}},
             {"madeBy", rangeOf(object.madeBy)},
             {"madeIn",
              internal ? json(kCallKeys[static_cast<std::size_t>(object.madeIn)]) : json(nullptr)},
             {"constructed", object.constructed},
             {"destroyed", object.destroyed == explore::kNotDestroyed ? json(nullptr)
                                                                      : json(object.destroyed)}});
    }
    return objects;
}

// A statement's "lines" as the results hold them.
json linesOf(const explore::Results& results, const explore::StatementRun& statement) {
    json lines = json::array();
    for (std::uint64_t i = statement.firstLine; i < statement.firstLine + statement.cost.traceLines;
         ++i) {
        const explore::TraceLine& line = results.lines[static_cast<std::size_t>(i)];
        lines.push_back({{"index", i},
                         {"operation", kCallKeys[static_cast<std::size_t>(line.operation)]},
                         {"object", line.object},
                         {"span", rangeOf(results.spanOf(line))}});
    }
    return lines;
}

// Checks every field of `document` against the results it was written from.
void expectDocumentOf(const json& document, const explore::Results& results) {
    const bool rawValid = validUtf8(results.raw);
    EXPECT_EQ(document.size(), (results.attributed ? 8U : 7U) + (rawValid ? 0U : 1U));
    ASSERT_EQ(document["leaks"].size(), results.leaks.size());
    for (std::size_t i = 0; i < results.leaks.size(); ++i) {
        EXPECT_EQ(document["leaks"][i], rangeOf(results.leaks[i]));
    }
    if (results.attributed) {
        json objects = document["objects"];
        ASSERT_EQ(objects.size(), results.objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            expectBytes(objects[i], "label", explore::labelOf(results, results.objects[i]));
            objects[i].erase("labelBase64");
        }
        EXPECT_EQ(objects, objectsOf(results));
    } else {
        EXPECT_FALSE(document.contains("objects"));
    }
    EXPECT_EQ(document["order"], std::string(explore::orderName(results.order)));
    ASSERT_EQ(document["operations"].size(), kCallKeys.size());
    for (std::size_t i = 0; i < kCallKeys.size(); ++i) {
        EXPECT_EQ(document["operations"][i]["key"], kCallKeys[i]);
    }
    expectBytes(document, "raw", results.raw);
    expectCost(document["totals"], results.totals, "totals");
    ASSERT_EQ(document["frames"].size(), results.callRecords.size());
    for (std::size_t i = 0; i < results.callRecords.size(); ++i) {
        const explore::CallRecord& frame = results.callRecords[i];
        const json& entry = document["frames"][i];
        EXPECT_EQ(entry["function"], std::string(frame.function));
        EXPECT_EQ(entry["parent"], frame.parent < 0 ? json(nullptr) : json(frame.parent));
        EXPECT_EQ(entry["calledFrom"],
                  frame.parent < 0 ? json(nullptr) : json(frame.calledFromLine));
    }
    ASSERT_EQ(document["statements"].size(), results.statements.size());
    for (std::size_t i = 0; i < results.statements.size(); ++i) {
        const explore::StatementRun& statement = results.statements[i];
        const json& entry = document["statements"][i];
        const std::string where = "statement " + std::to_string(i);
        EXPECT_EQ(entry["line"], statement.line) << where;
        EXPECT_EQ(entry["column"], statement.column) << where;
        EXPECT_EQ(entry["id"], statement.id) << where;
        EXPECT_EQ(entry["frame"], statement.callRecord) << where;
        EXPECT_EQ(entry["iteration"], statement.iteration) << where;
        EXPECT_EQ(entry["resumed"], statement.resumed) << where;
        // A statement's source is given at its first run only.
        const bool first = std::none_of(
            results.statements.begin(), results.statements.begin() + static_cast<std::ptrdiff_t>(i),
            [&](const explore::StatementRun& earlier) { return earlier.id == statement.id; });
        {
            SCOPED_TRACE(where);
            if (first) {
                expectBytes(entry, "source", statement.source);
            } else {
                EXPECT_FALSE(entry.contains("source"));
                EXPECT_FALSE(entry.contains("sourceBase64"));
            }
            expectBytes(entry, "output", explore::outputOf(results, statement));
        }
        const explore::CallRecord& frame =
            results.callRecords[static_cast<std::size_t>(statement.callRecord)];
        EXPECT_EQ(entry["function"], std::string(frame.function)) << where;
        EXPECT_EQ(entry["calledFrom"],
                  statement.callRecord == 0 ? json(nullptr) : json(frame.calledFromLine))
            << where;
        const char* kind = statement.kind == explore::StatementKind::kBlockEnd    ? "block-end"
                           : statement.kind == explore::StatementKind::kScriptEnd ? "script-end"
                                                                                  : "statement";
        EXPECT_EQ(entry["kind"], kind) << where;
        if (statement.orderDependent) {
            EXPECT_EQ(entry["orderNote"], explore::orderNote(results.order)) << where;
        } else {
            EXPECT_FALSE(entry.contains("orderNote")) << where;
        }
        EXPECT_EQ(entry["notes"], json(explore::notesOf(statement, results.order))) << where;
        expectCost(entry["cost"], explore::costOf(results, statement), where);
        if (results.attributed) {
            EXPECT_EQ(entry["lines"], linesOf(results, statement)) << where;
        } else {
            EXPECT_FALSE(entry.contains("lines")) << where;
        }
    }
}

struct ScriptCase {
    const char* name;
    std::string script;
    explore::OperandOrder order = explore::OperandOrder::kLeftFirst;
};

TEST(ExplorerJsonStream, SaysWhatTheResultsHold) {
    const std::vector<ScriptCase> cases = {
        {"order note, right-first", "String a(\"a\"), b(\"b\");\nstd::cout << a + b << '\\n';\n",
         explore::OperandOrder::kRightFirst},
        {"frames and notes",
         "#include <traced_string/String.h>\n"
         "#include <iostream>\n"
         "String twice(String s) { return s + s; }\n"
         "String named() { String r(\"r\"); return r; }\n"
         "int main() {\n"
         "    String a(\"a\");\n"
         "    String b = twice(a) + named();\n"
         "    std::cout << b << std::endl;\n"
         "}\n"},
        {"loop", "String s;\nfor (int i = 0; i < 5; ++i) {\n    s += \"ab\";\n}\n"},
        {"quotes and backslashes",
         "String q(\"say \\\"hi\\\" \\\\ back\\\\slash /\");\nstd::cout << q << \"\\\"\\\\\";\n"},
        {"control bytes", "std::cout << \"\\x01\\x1f\\x7f\\b\\t\\n\\f\\r\\v\\a\" << '\\x1b';\n"},
        {"invalid UTF-8", "String u(\"\xC3(\xE2\x82\");\nstd::cout << u << \"\xF0\x80\xFF\";\n"},
        {"invalid UTF-8 in labels", "(String(\"\xFF\") + String(\"\xC3\")).getLength();\n"},
        {"a character split between statements",
         "std::cout << \"\xC3\";\nstd::cout << \"\xA9\";\n"},
        {"empty", ""},
    };
    for (const ScriptCase& c : cases) {
        for (const bool attributed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (attributed ? ", with attribution" : ""));
            const explore::Results results =
                attributed ? attributedScript(c.script, c.order) : ranScript(c.script, c.order);
            const explore::Outcome outcome(results);
            const std::string document = streamed(outcome);
            EXPECT_EQ(document, explore::toJson(outcome));
            const json parsed = json::parse(document);
            // Keys in byte order, no whitespace: as nlohmann::json writes a document.
            EXPECT_EQ(document, parsed.dump());
            expectDocumentOf(parsed, results);
        }
    }
}

// The shape a tool reads, written out: the demonstration's working String, and
// the first line of the append.
TEST(ExplorerJsonStream, TiesTheLinesToTheirStringsWithAttribution) {
    const json document = json::parse(
        streamed(attributedScript("String s1(\"aaa\");\nString s2(\"bbb\");\ns1 += s2;\n"
                                  "std::cout << \"s1+s2=\" << s1 << std::endl;\n")));
    ASSERT_EQ(document["objects"].size(), 3U);
    EXPECT_EQ(document["objects"][0], json::parse(R"({"id": 0, "kind": "named", "name": "s1",
                  "label": "s1", "declared": {"line": 1, "column": 8},
                  "madeBy": {"line": 1, "column": 11, "endLine": 1, "endColumn": 16},
                  "madeIn": null, "constructed": 0, "destroyed": 23})"));
    EXPECT_EQ(document["objects"][2], json::parse(R"({"id": 2, "kind": "internal", "name": null,
                  "label": "working String of s1 += s2", "declared": null,
                  "madeBy": {"line": 3, "column": 1, "endLine": 3, "endColumn": 9},
                  "madeIn": "append", "constructed": 3, "destroyed": 21})"));
    const json& append = document["statements"][2]["lines"];
    ASSERT_EQ(append.size(), 20U);
    EXPECT_EQ(append[0], json::parse(R"({"index": 2, "object": 0, "operation": "append",
                  "span": {"line": 3, "column": 1, "endLine": 3, "endColumn": 9}})"));
    EXPECT_EQ(append[5]["operation"], "constSubscript");
    EXPECT_EQ(append[5]["object"], 1);
    EXPECT_EQ(document["statements"][3]["lines"], json::array());
    // A statement that only prints calls nothing: its "calls" name no operation.
    EXPECT_EQ(document["statements"][3]["cost"]["calls"], json::object());
    EXPECT_EQ(document["operations"][5]["gloss"], "writable subscript: s[i] on a String not const");
    const json& end = document["statements"][4]["lines"];
    ASSERT_EQ(end.size(), 2U);
    EXPECT_EQ(end[1]["index"], 23);
    EXPECT_EQ(end[1]["span"], json::parse(R"({"line": 5, "column": 1, "endLine": 5,
                  "endColumn": 1})"));
}

// A statement's calls are counted from its lines in the attribution: a run
// whose attribution lacks some is a fault of the explorer's own.
TEST(ExplorerJsonStream, RaisesAnErrorOnAttributionThatLacksAStatementsLines) {
    explore::Results results = attributedScript("String s(\"a\");\n");
    results.lines.pop_back();
    EXPECT_THROW(static_cast<void>(explore::toJson(results)), std::logic_error);
}

TEST(ExplorerJsonStream, EscapesControlBytesAndReplacesInvalidUtf8) {
    struct Case {
        const char* script;
        std::string output;  // as the document writes it, between its quotes
    };
    const std::vector<Case> cases = {
        {"std::cout << \"\\x01\\x1f\\x7f\\b\\t\\n\\f\\r\\v\\a\\x1b\";",
         "\\u0001\\u001f\x7f\\b\\t\\n\\f\\r\\u000b\\u0007\\u001b"},
        {"std::cout << \"say \\\"hi\\\" \\\\ / end\";", "say \\\"hi\\\" \\\\ / end"},
        // A byte that begins no character, and each run of bytes that begins one the next byte
        // cannot continue, is one U+FFFD; the byte that ends such a run is read again.
        {"std::cout << \"\xC3(\xE2\x82"
         "A\xF0\x80|\xED\xA0\x80|\xC0\xAF|\xF4\x90|\xFF\xFE\";",
         "\xEF\xBF\xBD(\xEF\xBF\xBD"
         "A\xEF\xBF\xBD\xEF\xBF\xBD|"
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|"
         "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"std::cout << \"ok \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF end \xE2\x82\";",
         "ok \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF end \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string document = streamed(ranScript(c.script));
        EXPECT_NE(document.find(",\"output\":\"" + c.output + "\","), std::string::npos)
            << document;
        EXPECT_NE(document.find(",\"raw\":\"" + c.output + "\","), std::string::npos);
    }
}

TEST(ExplorerJsonStream, EscapesAnyBytesAsNlohmannJsonDoes) {
    // Bytes around every edge of UTF-8's ranges, and random ones.
    constexpr char kEdges[] =
        "\x00\x01\x1f\x20\x7f\x80\xbf\xc0\xc1\xc2\xdf\xe0\xa0\x9f\xed\xef\xf0\x90\x8f\xf4\xf5"
        "\xff\"\\/\n\tA";
    const std::string edges(kEdges, sizeof kEdges - 1);
    std::mt19937 random(20240229);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 10, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() % 2 == 0 ? edges[random() % edges.size()]
                                                    : static_cast<char>(random() % 256));
        }
        explore::Diagnostic diagnostic{bytes, 3, 4, "m" + bytes, bytes + "t"};
        const explore::Outcome outcome(explore::Refusal{{diagnostic, diagnostic}});
        const std::string document = streamed(outcome);
        const json written = json::parse(document)["error"];
        json expectedError = {{"file", diagnostic.file},
                              {"line", 3},
                              {"column", 4},
                              {"message", diagnostic.message},
                              {"text", diagnostic.text}};
        // The exact bytes beside those that are not UTF-8, checked by decoding them.
        for (const auto& [key, value] :
             {std::pair("file", diagnostic.file), std::pair("message", diagnostic.message),
              std::pair("text", diagnostic.text)}) {
            const std::string encoded = std::string(key) + "Base64";
            if (!validUtf8(value)) {
                expectedError[encoded] = written.value(encoded, "");
            }
            ASSERT_EQ(exactBytes(written, key), value) << key;
        }
        const json expected = {{"error", expectedError},
                               {"errors", {expectedError, expectedError}}};
        ASSERT_EQ(document, expected.dump(-1, ' ', false, json::error_handler_t::replace))
            << "bytes: " << json(bytes).dump(-1, ' ', true, json::error_handler_t::replace);
    }
}

// A long string is escaped a block at a time and its plain ASCII several
// bytes at once: every character is escaped alike wherever it falls, a
// character of several bytes across the end of a block too.
TEST(ExplorerJsonStream, EscapesLongTextAsItEscapesShortText) {
    // Every kind of character: ASCII, escaped, of 2, 3 and 4 bytes, invalid.
    const std::string pattern =
        "abcdefghijkl\"\\\t\xC3\xA9\xE6\x9E\x84\xF0\x9F\x98\x80\xFF\xE2\x82"
        "A";
    // The pattern 160 times, as the script's string literal writes it: more
    // than a block.
    std::string literal;
    for (const char c : pattern) {
        literal += c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\t' ? "\\t" : std::string(1, c);
    }
    std::string literals;
    for (int i = 0; i < 160; ++i) {
        literals += literal;
    }
    // Printed after `shift` bytes: over the shifts, each of the pattern's
    // characters falls across a block's end.
    for (std::size_t shift = 0; shift < pattern.size(); ++shift) {
        SCOPED_TRACE(shift);
        const explore::Results results =
            attributedScript("String s(\"" + literals + "\");\nstd::cout << \"" +
                             std::string(shift, 'x') + "\" << s << '\\n';\n");
        ASSERT_GT(results.raw.size(), 160 * pattern.size());
        const std::string document = streamed(results);
        const json parsed = json::parse(document);
        ASSERT_EQ(document, parsed.dump());
        expectDocumentOf(parsed, results);
    }
}

// Scripts that differ only in bytes that are not UTF-8 print the same text,
// but not the same document: each keeps its exact bytes.
TEST(ExplorerJsonStream, KeepsTheExactBytesOfWhatIsNotUtf8) {
    struct Pair {
        const char* name;
        std::string first, second;
    };
    const std::vector<Pair> pairs = {
        {"printed", "std::cout << \"a\xFF\";\n", "std::cout << \"a\xFE\";\n"},
        {"traced", "String s(\"\xC3\");\ns += s;\n", "String s(\"\xE2\");\ns += s;\n"},
        {"labelled", "(String(\"\xF0\x9F\") + String(\"x\")).getLength();\n",
         "(String(\"\xF0\x9E\") + String(\"x\")).getLength();\n"},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const explore::Results first = attributedScript(pair.first);
        const explore::Results second = attributedScript(pair.second);
        const std::string firstDocument = streamed(first);
        const std::string secondDocument = streamed(second);
        EXPECT_EQ(asJsonText(first.raw), asJsonText(second.raw));
        EXPECT_NE(firstDocument, secondDocument);
        expectDocumentOf(json::parse(firstDocument), first);
        expectDocumentOf(json::parse(secondDocument), second);
    }
    const std::string first = streamed(explore::run("x;\n", "a\xFF.cpp", {}));
    const std::string second = streamed(explore::run("x;\n", "a\xFE.cpp", {}));
    EXPECT_NE(first, second);
    EXPECT_EQ(exactBytes(json::parse(first)["error"], "file"), "a\xFF.cpp");
    EXPECT_EQ(exactBytes(json::parse(second)["error"], "text").substr(0, 7), "a\xFE.cpp:");
}

TEST(ExplorerJsonStream, GivesEveryRefusalInOrder) {
    const explore::Outcome outcome =
        explore::run("x;\nString a = 5;\n\n  y = 1;\n", "lesson\xC3.cpp", {});
    ASSERT_TRUE(std::holds_alternative<explore::Refusal>(outcome));
    const std::vector<explore::Diagnostic>& diagnostics =
        std::get<explore::Refusal>(outcome).diagnostics;
    ASSERT_GE(diagnostics.size(), 3U);
    const std::string document = streamed(outcome);
    EXPECT_EQ(document, explore::toJson(outcome));
    const json parsed = json::parse(document);
    ASSERT_EQ(parsed["errors"].size(), diagnostics.size());
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const json& error = parsed["errors"][i];
        EXPECT_EQ(error["file"], "lesson\xEF\xBF\xBD.cpp");
        EXPECT_EQ(exactBytes(error, "file"), "lesson\xC3.cpp");
        EXPECT_EQ(error["line"], diagnostics[i].line);
        EXPECT_EQ(error["column"], diagnostics[i].column);
        EXPECT_EQ(error["message"], diagnostics[i].message);
        EXPECT_EQ(error["text"], asJsonText(diagnostics[i].text));
    }
    EXPECT_EQ(parsed["errors"][0]["line"], 1);
    EXPECT_EQ(parsed["errors"][2]["line"], 4);
    EXPECT_EQ(parsed["errors"][2]["column"], 3);
    EXPECT_EQ(parsed["error"], parsed["errors"][0]);
    EXPECT_EQ(parsed.size(), 2U);
}

// A stream buffer that takes `room` bytes, then fails every write.
class FullAfter : public std::streambuf {
public:
    explicit FullAfter(std::size_t room) : room_(room) {}

    const std::string& taken() const { return taken_; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        const std::size_t fits = std::min(room_ - taken_.size(), static_cast<std::size_t>(count));
        taken_.append(data, fits);
        return static_cast<std::streamsize>(fits);
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    std::size_t room_;
    std::string taken_;
};

TEST(ExplorerJsonStream, LeavesAStreamThatFailsPartWayFailedHoldingWhatFitted) {
    // Many statements and a large output: a document far longer than the room.
    const explore::Results results = ranScript(
        "String s(2000);\nfor (int i = 0; i < 300; ++i) {\n    std::cout << s << '\\n';\n}\n");
    const explore::Outcome outcome(results);
    const std::string whole = explore::toJson(outcome);
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}, whole.size() / 2}) {
        SCOPED_TRACE(room);
        FullAfter buffer(room);
        std::ostream out(&buffer);
        explore::writeJson(out, outcome);
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(buffer.taken(), whole.substr(0, room));
    }
    FullAfter roomy(whole.size());
    std::ostream out(&roomy);
    explore::writeJson(out, outcome);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(roomy.taken(), whole);
}

}  // namespace
