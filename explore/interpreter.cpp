// SPDX-License-Identifier: MIT
#include "interpreter.h"

#include <cstring>
#include <iostream>
#include <string>
#include <utility>

namespace explore {
namespace {

// Whether the writable subscript of `string` at `index` designates its
// terminator, by String's contract: the index equal to the length does, and
// any index of an empty String.
bool designatesTerminator(const String& string, unsigned short index) {
    return index == string.getLength() || string.getLength() == 0;
}

// The terminator takes a byte too, so an empty String counts as 1.
std::size_t bytesHeld(const String& string) { return std::size_t{string.getLength()} + 1; }

// "64 MiB", or "1000 bytes" for a count that is no whole number of MiB.
std::string describeBytes(std::size_t count) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // 67108864 is 64 times 2^20 and gives "64 MiB"; 1048577 leaves a remainder and gives "1048577
    // bytes".
    return count % kMiB == 0 ? std::to_string(count / kMiB) + " MiB"
                             : std::to_string(count) + " bytes";
}

}  // namespace

// Keeps references to the script and the capture, so both must outlive the interpreter. spans_
// gets its full size here and must not grow later: evaluate() and produce() hold a reference to an
// element while they recurse, and growth would leave it dangling.
Interpreter::Interpreter(const Script& script, const Options& options, CaptureBuffer& capture)
    : script_(script),
      order_(options.order),
      maxHeldBytes_(options.maxHeldBytes),
      capture_(capture),
      named_(static_cast<std::size_t>(script.slotCount)),
      spans_(script.expressions.size()) {}

// Pops one by one because a vector does not promise the order in which it destroys its elements.
// After a ScriptError the temporaries of the interrupted expression can still be here; they go
// before the named Strings.
Interpreter::~Interpreter() {
    while (!temporaries_.empty()) {
        temporaries_.pop_back();
    }
    while (!live_.empty()) {
        named_[static_cast<std::size_t>(live_.back())].reset();
        live_.pop_back();
    }
}

const Expression& Interpreter::at(int index) const {
    return script_.expressions[static_cast<std::size_t>(index)];
}

// Notes that the operands of expression `index` are done, so that what is written next is its own
// trace. A declarator is no expression and passes -1, which records nothing.
void Interpreter::markOwn(int index) {
    if (index >= 0) {
        spans_[static_cast<std::size_t>(index)].own = capture_.size();
    }
}

bool Interpreter::execute(const SyntaxStatement& statement) {
    bool orderDependent = false;
    switch (statement.form) {
        case StatementForm::kDeclaration:
            // Each initialiser is a full expression: its temporaries are gone before the next
            // declarator runs.
            for (int i = 0; i < statement.declaratorCount; ++i) {
                const Declarator& declarator =
                    script_.declarators[static_cast<std::size_t>(statement.firstDeclarator + i)];
                declare(declarator);
                endFullExpression(declarator.where);
                // Compared at once, while spans_ still describes this run of the expression. One
                // declarator that differs settles it for the whole statement.
                orderDependent =
                    orderDependent || (statement.orderSensitive && declarator.argument >= 0 &&
                                       differsInOtherOrder(declarator.argument));
            }
            break;
        case StatementForm::kExpression:
            evaluate(statement.expression);
            endFullExpression(statement.where);
            orderDependent = statement.orderSensitive && differsInOtherOrder(statement.expression);
            break;
        case StatementForm::kBlockBegin:
            // With two Strings alive here, 2 is pushed, and the matching end destroys newer ones
            // until 2 are left. An end without its begin would call back() on an empty vector.
            blockStarts_.push_back(live_.size());
            break;
        case StatementForm::kBlockEnd:
            destroyNamedDownTo(blockStarts_.back(), statement.where);
            blockStarts_.pop_back();
            break;
        case StatementForm::kScriptEnd:
            destroyNamedDownTo(0, statement.where);
            break;
        case StatementForm::kEmpty:
            break;
    }
    return orderDependent;
}

// Constructs the String straight into its slot, then counts it, since its length is known only
// then. The order of live_ is what later lets the newest be destroyed first.
void Interpreter::declare(const Declarator& declarator) {
    std::unique_ptr<String>& variable = named_[static_cast<std::size_t>(declarator.slot)];
    variable = construct(declarator.argument, -1);
    hold(*variable, declarator.where);
    live_.push_back(declarator.slot);
}

void Interpreter::endFullExpression(Location where) {
    while (!temporaries_.empty()) {
        // Counted off before the String goes, since release() reads its length. Destructors can
        // write too, so the output is checked after the loop.
        release(*temporaries_.back());
        temporaries_.pop_back();
    }
    checkOutput(where);
}

void Interpreter::destroyNamedDownTo(std::size_t liveCount, Location where) {
    while (live_.size() > liveCount) {
        std::unique_ptr<String>& variable = named_[static_cast<std::size_t>(live_.back())];
        release(*variable);
        variable.reset();
        live_.pop_back();
    }
    checkOutput(where);
}

// Yields an expression's value and records its spans. A temporary is handed to keep(), so the
// returned pointer stays valid until endFullExpression(), and produce() has set its spans. The
// rest goes through evaluateOperation(), between the two readings of the capture's size.
Interpreter::Value Interpreter::evaluate(int index) {
    const Expression& expression = at(index);
    if (expression.temporary) {
        Value value;
        value.string = &keep(produce(index), expression.where);
        return value;
    }
    NodeSpans& spans = spans_[static_cast<std::size_t>(index)];
    spans.begin = capture_.size();
    const Value value = evaluateOperation(index);
    spans.end = capture_.size();
    checkOutput(expression.where);
    return value;
}

Interpreter::Value Interpreter::evaluateOperation(int index) {
    const Expression& expression = at(index);
    Value value;
    switch (expression.kind) {
        case ExpressionKind::kName:
            value.string = named_[static_cast<std::size_t>(expression.slot)].get();
            break;
        case ExpressionKind::kText:
            value.text = expression.text.c_str();
            break;
        case ExpressionKind::kCharacter:
            value.character = static_cast<char>(static_cast<unsigned char>(expression.value));
            break;
        case ExpressionKind::kNumber:
            value.number = expression.value;
            break;
        case ExpressionKind::kCout:
        case ExpressionKind::kEndl:
            break;
        case ExpressionKind::kShift: {
            // C++17 sequences the left operand of << before the right. In `std::cout << a << b`
            // the left operand is the inner shift, so a is printed before b is evaluated.
            evaluate(expression.first);
            const Value printed = evaluate(expression.second);
            markOwn(index);
            print(printed, at(expression.second).type);
            return value;
        }
        case ExpressionKind::kSubscript:
            return subscript(index);
        case ExpressionKind::kGetLength: {
            const String& object = *evaluate(expression.first).string;
            markOwn(index);
            value.number = object.getLength();
            return value;
        }
        case ExpressionKind::kAssign:
            assign(index);
            return value;
        case ExpressionKind::kAppend:
            append(index);
            return value;
        case ExpressionKind::kConstruct:
        case ExpressionKind::kPlus:
            break;  // prvalues: evaluate() produces them
    }
    markOwn(index);
    return value;
}

// A String prvalue, made directly where the caller keeps it.
std::unique_ptr<String> Interpreter::produce(int index) {
    // Neither counts nor registers the String: keep() does that for a temporary and declare() for
    // a variable, so one that becomes a variable is not also destroyed as a temporary.
    const Expression& expression = at(index);
    NodeSpans& spans = spans_[static_cast<std::size_t>(index)];
    spans.begin = capture_.size();
    std::unique_ptr<String> result = expression.kind == ExpressionKind::kPlus
                                         ? concatenate(index)
                                         : construct(expression.first, index);
    spans.end = capture_.size();
    checkOutput(expression.where);
    return result;
}

std::unique_ptr<String> Interpreter::concatenate(int index) {
    const Expression& expression = at(index);
    const String* left = nullptr;
    const String* right = nullptr;
    // C++ leaves the order of these operands open. order_ decides whose trace comes first; the sum
    // is left + right either way.
    if (order_ == OperandOrder::kLeftFirst) {
        left = &stringOperand(expression.first);
        right = &stringOperand(expression.second);
    } else {
        right = &stringOperand(expression.second);
        left = &stringOperand(expression.first);
    }
    markOwn(index);
    // The result of + initialises the new String itself: no copy.
    return std::unique_ptr<String>(new String(*left + *right));
}

// The String that String(argument) makes; `node` is the String(...)
// expression, or -1 for a declarator. An argument of -1 is none.
std::unique_ptr<String> Interpreter::construct(int argument, int node) {
    if (argument == -1) {
        markOwn(node);
        return std::make_unique<String>();
    }
    const Expression& expression = at(argument);
    // `String a(String("x"))` makes one String, not two: in C++17 the inner prvalue initialises
    // the outer object, so the result passes through and the node's own trace is empty.
    if (expression.temporary) {
        std::unique_ptr<String> result = produce(argument);
        markOwn(node);
        return result;
    }
    const Value value = evaluate(argument);
    markOwn(node);
    switch (expression.type) {
        case Type::kString:
            return std::make_unique<String>(static_cast<const String&>(*value.string));
        case Type::kText:
            return std::make_unique<String>(value.text);
        default:
            return std::make_unique<String>(static_cast<unsigned short>(value.number));
    }
}

// The operand of +, = or +=: a String, or a text converted to a temporary one.
String& Interpreter::stringOperand(int index) {
    const Expression& expression = at(index);
    if (expression.type != Type::kText) {
        return *evaluate(index).string;
    }
    // evaluate() would yield only the literal's characters, so the conversion and its spans are
    // handled here. A literal has no operands, hence begin equals own, and the constructor's trace
    // counts as the literal's.
    NodeSpans& spans = spans_[static_cast<std::size_t>(index)];
    spans.begin = spans.own = capture_.size();
    String& converted = keep(std::make_unique<String>(expression.text.c_str()), expression.where);
    spans.end = capture_.size();
    checkOutput(expression.where);
    return converted;
}

// Owns the String until endFullExpression(). The vector stores pointers, so the returned reference
// survives its growth, which concatenate() relies on when the second operand adds a temporary. If
// hold() throws, the parameter destroys the String.
String& Interpreter::keep(std::unique_ptr<String> temporary, Location where) {
    hold(*temporary, where);
    temporaries_.push_back(std::move(temporary));
    return *temporaries_.back();
}

// A number gives its low 8 bits, so 65 gives 'A'. A writable subscript is read through its pointer
// at this moment, not when it was evaluated.
char Interpreter::characterOf(const Value& value, Type type) {
    if (type == Type::kNumber) {
        return static_cast<char>(static_cast<unsigned char>(value.number));
    }
    return value.writable != nullptr ? *value.writable : value.character;
}

Interpreter::Value Interpreter::subscript(int index) {
    const Expression& expression = at(index);
    String& object = *evaluate(expression.first).string;
    const auto position = static_cast<unsigned short>(evaluate(expression.second).number);
    markOwn(index);
    Value value;
    // A const String goes through the const operator[] and yields a copied character. Otherwise
    // the address is kept, with the owner and index that assign() needs to recognise a write to
    // the terminator.
    if (at(expression.first).constString) {
        value.character = static_cast<const String&>(object)[position];
    } else {
        value.writable = &object[position];
        value.owner = &object;
        value.index = position;
    }
    return value;
}

void Interpreter::assign(int index) {
    const Expression& expression = at(index);
    if (at(expression.first).type == Type::kString) {
        // C++17 evaluates the right side of = before the left. The target leaves the count at its
        // old length and returns at its new one, so `a = a` keeps the total.
        const String& source = stringOperand(expression.second);
        String& target = *evaluate(expression.first).string;
        markOwn(index);
        release(target);
        target = source;
        hold(target, expression.where);
        return;
    }
    // Read out before the target is evaluated: in `s[0] = s[1]` the right side is already a plain
    // value when the left subscript runs.
    const char character = characterOf(evaluate(expression.second), at(expression.second).type);
    const Value target = evaluate(expression.first);
    markOwn(index);
    // In a String of length 3, 'x' passes at index 2 and is refused at index 3, where '\0' passes
    // because the terminator stays as it was.
    if (character != '\0' && designatesTerminator(*target.owner, target.index)) {
        throw ScriptError(expression.where,
                          "this writes a character other than '\\0' over the String's "
                          "terminator (index " +
                              std::to_string(target.index) + " of a String of length " +
                              std::to_string(target.owner->getLength()) +
                              "): printing it afterwards would read past its buffer, so it is "
                              "refused; only '\\0' may be written there");
    }
    *target.writable = character;
}

void Interpreter::append(int index) {
    const Expression& expression = at(index);
    // Right side first, as for =. Source and target may be the same String: for `a += a` with "ab"
    // the count drops by 3 and rises by 5.
    const String& source = stringOperand(expression.second);
    String& target = *evaluate(expression.first).string;
    markOwn(index);
    release(target);
    target += source;
    hold(target, expression.where);
}

void Interpreter::print(const Value& value, Type type) {
    const std::size_t begin = capture_.size();
    switch (type) {
        case Type::kString:
            std::cout << *value.string;
            break;
        case Type::kText:
            std::cout << value.text;
            break;
        case Type::kCharacter:
            std::cout << characterOf(value, type);
            break;
        case Type::kNumber:
            std::cout << static_cast<long long>(value.number);
            break;
        case Type::kLength:
            std::cout << static_cast<unsigned short>(value.number);
            break;
        case Type::kEndl:
            std::cout << std::endl;
            break;
        case Type::kStream:
        case Type::kNothing:
            break;
    }
    const std::size_t end = capture_.size();
    if (end == begin) {
        return;
    }
    // Ranges that touch are merged: `std::cout << "ab" << "c"` from position 10 gives {10, 12},
    // then {10, 13}. Trace bytes in between would start a new range.
    if (!printed_.empty() && printed_.back().end == begin) {
        printed_.back().end = end;
    } else {
        printed_.push_back({begin, end});
    }
}

void Interpreter::hold(const String& string, Location where) {
    heldBytes_ += bytesHeld(string);
    if (heldBytes_ > maxHeldBytes_) {
        throw ScriptError(where, "the Strings alive here hold more than " +
                                     describeBytes(maxHeldBytes_) +
                                     " at once, more than the explorer allows");
    }
}

// Must see the length that hold() last counted for this String: the total is unsigned, and taking
// off too much would wrap to a huge number.
void Interpreter::release(const String& string) { heldBytes_ -= bytesHeld(string); }

void Interpreter::checkOutput(Location where) const {
    if (capture_.overflowed()) {
        throw ScriptError(where, "the script writes more than " + describeBytes(capture_.limit()) +
                                     " of output, more than the explorer shows; it is "
                                     "refused rather than shown in part");
    }
}

// Whether the bytes that the expression `root` wrote would differ had the
// operands of every + been evaluated in the other order. Evaluating an
// operand of + changes no String that already exists, so each expression's
// trace is its operands' traces, in the order they run, followed by its own,
// which is the same in either order: the trace in the other order is the
// same pieces of the capture, rearranged.
bool Interpreter::differsInOtherOrder(int root) const {
    std::vector<Span> pieces;
    appendOtherOrder(root, pieces);
    const std::string_view bytes = capture_.bytes();
    // The pieces cover the root's bytes once each, so position stays inside the capture. If left,
    // right and + wrote "L", "R" and "P", in that order, the pieces are R, L, P, and "R" against
    // "L" gives true; operands with identical traces give false.
    std::size_t position = spans_[static_cast<std::size_t>(root)].begin;
    for (const Span& piece : pieces) {
        const std::size_t length = piece.end - piece.begin;
        if (std::memcmp(bytes.data() + position, bytes.data() + piece.begin, length) != 0) {
            return true;
        }
        position += length;
    }
    return false;
}

void Interpreter::appendOtherOrder(int index, std::vector<Span>& pieces) const {
    const Expression& expression = at(index);
    int firstRun = expression.first;
    int secondRun = expression.second;
    // Only + changes sides: a run that went left first is walked right first, and the reverse. =
    // and += take their right side first under either order.
    const bool rightFirstNow = expression.kind == ExpressionKind::kPlus
                                   ? order_ == OperandOrder::kLeftFirst
                                   : expression.kind == ExpressionKind::kAssign ||
                                         expression.kind == ExpressionKind::kAppend;
    if (rightFirstNow) {
        std::swap(firstRun, secondRun);
    }
    for (const int operand : {firstRun, secondRun}) {
        if (operand >= 0) {
            appendOtherOrder(operand, pieces);
        }
    }
    const NodeSpans& spans = spans_[static_cast<std::size_t>(index)];
    pieces.push_back({spans.own, spans.end});
}

}  // namespace explore
