// SPDX-License-Identifier: MIT
#include <explore/front/checker.h>
#include <explore/front/names.h>
#include <explore/front/overloads.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace explore {
namespace {

// Two limits serve char. Outside braces requireLiteralFits takes literals up to 255, so char c =
// 200; passes; inside them requireLiteralKeepsValue stops at 127, so char c{200}; is refused as
// narrowing. The negative ends of the ranges are derived from these where they are needed, as
// -kLargestSignedChar - 1 gives -128.
constexpr std::uint64_t kLargestUnsignedShort = 65535;
constexpr std::uint64_t kLargestCharCode = 255;
constexpr std::uint64_t kLargestSignedChar = 127;
constexpr std::uint64_t kLargestInt = 2147483647;
// The largest object g++ and clang allow (PTRDIFF_MAX): both reject a member
// or an array larger.
constexpr std::uint64_t kLargestObject = 9223372036854775807;

// a + b and a * b, or kNoLayout where they do not fit in 64 bits.
std::uint64_t sizeSum(std::uint64_t a, std::uint64_t b) {
    // The test subtracts instead of adding, because the sum itself would wrap round to a small
    // number. The result also sticks: kNoLayout plus 0 is kNoLayout, and plus anything more fails
    // the test and gives it again, so a size that was once too large stays so through the rest of
    // a layout.
    return a > kNoLayout - b ? kNoLayout : a + b;
}
std::uint64_t sizeProduct(std::uint64_t a, std::uint64_t b) {
    // Dividing tests the product before it is made. b is compared with 0 first, so nothing is
    // divided by 0 and a factor of 0 gives 0. A size that is already kNoLayout stays kNoLayout
    // when multiplied by 1 or more.
    return b != 0 && a > kNoLayout / b ? kNoLayout : a * b;
}
// `offset` rounded up to a multiple of `alignment`.
std::uint64_t aligned(std::uint64_t offset, std::uint64_t alignment) {
    // The alignment must not be 0; layoutOf gives at least 1, even for types without storage. An
    // offset of 5 with an alignment of 4 leaves a rest of 1, so 3 is added and the result is 8,
    // while an offset of 8 comes back unchanged. The addition goes through sizeSum, so an offset
    // near the end of the range ends as kNoLayout and does not wrap to 0.
    const std::uint64_t rest = offset % alignment;
    return rest == 0 ? offset : sizeSum(offset, alignment - rest);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A literal as the script writes it (0x1F stays 0x1F), for a message: a
// number too large to hold is quoted whole, not as the value it was cut to.
std::string asWritten(const Expression& literal) {
    // A literal without a spelling falls back on its value, so a message has a number in it either
    // way.
    return literal.spelling.empty() ? std::to_string(literal.value) : std::string(literal.spelling);
}

// `noun` after "a" or "an", as it is read.
std::string article(const std::string& noun) {
    const bool vowel =
        !noun.empty() && std::string_view("aeiouAEIOU").find(noun[0]) != std::string_view::npos;
    const bool spelledUnsigned = noun.rfind("unsigned", 0) == 0;
    return (vowel && !spelledUnsigned ? "an " : "a ") + noun;
}

// How a refusal names the scalar that `designator` designates.
std::string scalarNamed(const Expression& designator, const Script& script) {
    // The name is built from the outside of the expression inwards: for a[1] with a an array it
    // gives "an element of 'a'", the last part coming from the call on a itself.
    // unsequencedAccesses compares two of these texts to decide whether its message must name both
    // designators, so equal designators have to give equal text.
    const ExpressionKind kind = designator.kind;
    if (kind == ExpressionKind::kName) {
        return quoted(designator.name);
    }
    if (kind == ExpressionKind::kMember) {
        return "the member " + quoted(designator.name);
    }
    if (kind == ExpressionKind::kSubscript) {
        // The expression must have been checked already: the type of the whole decides the wording
        // here, and value() is what fills it in.
        const Expression& whole = script.at(designator.first);
        return (whole.type.isArray() ? "an element of " : "a character of ") +
               scalarNamed(whole, script);
    }
    if (kind == ExpressionKind::kUnary || kind == ExpressionKind::kAssign ||
        kind == ExpressionKind::kCompound) {
        return scalarNamed(script.at(designator.first), script);  // ++n, n = v and n += v are n
    }
    // What is left has no name of its own to quote, such as the result of a call or of a
    // conditional, so the message says what kind of thing it is instead.
    const char* const object = designator.type.isString()  ? "String"
                               : designator.type.isArray() ? "array"
                                                           : "scalar";
    return std::string("the ") + object + " that a call or ?: gives";
}

std::string placeOf(Location where) {
    return std::to_string(where.line) + ":" + std::to_string(where.column);
}

// One Checker checks one script and writes what it finds into the script itself: types, value
// categories, slots, chosen functions and layouts. A broken rule is thrown as a ScriptError by
// fail and caught by the nearest guarded step, so that one refusal gives up that step and the rest
// is still checked. The state has three lifetimes: names and structs last for the whole run, slots
// and scopes for one beginContext, and flags such as sensitive_ for one statement.
class Checker {
public:
    Checker(Script& script, ScriptErrors& errors) : script_(script), errors_(errors) {}

    // The passes depend on each other in this order. Struct layouts and member names come first,
    // as the later passes read them; functions are declared and tied to their definitions before
    // the special members are worked out, since flatAndWritten asks whether a definition has a
    // body; and bodies come last, when the names, default arguments and namespace objects they may
    // use are known.
    void run() {
        membersNamed_.resize(script_.structs.size());
        memberFunctions_.resize(script_.structs.size());
        // This loop does not stop when the errors are full, unlike the later ones. declareStruct
        // makes the layout before it refuses anything, and a later struct may hold an earlier one,
        // so each needs its layout whatever was refused before it.
        for (std::size_t i = 0; i < script_.structs.size(); ++i) {
            // emplace keeps the first struct of a name. declareStruct relies on that: a second
            // struct of the same name finds an index other than its own here and is refused as
            // already defined.
            structsNamed_.emplace(script_.structs[i].name, static_cast<int>(i));
            guarded(script_.structs[i].where, [&] { declareStruct(i); });
        }
        // implicitMember appends to the functions later in this run. The count of those the
        // program wrote is taken before that, so that the loops over declarations, default
        // arguments and bodies leave the added ones out.
        const std::size_t written = script_.functions.size();
        for (std::size_t i = 0; i < written && !errors_.full(); ++i) {
            guarded(script_.functions[i].where, [&] {
                if (script_.functions[i].owner >= 0) {
                    declareMember(static_cast<int>(i));
                } else {
                    declareFunction(static_cast<int>(i));
                }
            });
        }
        // This must follow the declaring of all functions, as a definition may stand after the
        // calls and the declarations that need it. Members are tied already, by declareMember and
        // defineOutside, so it deals with functions outside classes.
        linkDefinitions();
        for (const StatementId id : script_.namespaceDeclarations) {
            declareNamespaceObjects(id);
        }
        // The special members C++ declares are added after the program's functions.
        for (std::size_t i = 0; i < script_.structs.size() && !errors_.full(); ++i) {
            guarded(script_.structs[i].where, [&] { specialMembers(static_cast<int>(i)); });
        }
        // These initialisers may construct objects of other classes, so they wait until the
        // special members of all the structs are known.
        for (std::size_t i = 0; i < script_.structs.size() && !errors_.full(); ++i) {
            memberInitialisers(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < written && !errors_.full(); ++i) {
            guarded(script_.functions[i].where, [&] { defaultArguments(static_cast<int>(i)); });
        }
        // Namespace initialisers come before the bodies for two reasons: they leave the slots that
        // main's body starts from, and they record the values of constants, which a function may
        // then use, for example as an array's size.
        namespaceInitialisers();
        for (std::size_t i = 0; i < written && !errors_.full(); ++i) {
            if (script_.functions[i].body != StatementId::kNone) {
                functionBody(static_cast<int>(i));
            }
        }
    }

private:
    // bindings_ keeps a stack of these for a name, the innermost last. Comparing scope with the
    // number of open scopes tells a second declaration in the same block, which is refused, from
    // one that hides an outer variable, which is allowed.
    struct Binding {
        int slot = -1;
        std::size_t scope = 0;  // the depth of the block that declares it
    };

    Expression& at(ExpressionId id) { return script_.at(id); }
    // function_ need not be the function whose text is being checked. Default arguments and
    // default member initialisers are checked with main standing in, or with function 0 where
    // there is no main, so that there is some function to take the static objects and addresses
    // noted.
    Function& current() { return script_.functions[static_cast<std::size_t>(function_)]; }

    [[noreturn]] static void fail(Location where, const std::string& message) {
        // The attribute matters to the callers: cases that end in a call of fail have no break
        // after them, and functions with a result may end with it.
        throw ScriptError(where, message);
    }

    // Runs `step`, recording its refusal, if any, and going on.
    template <typename Step>
    void guarded(Location /*where*/, Step step) {
        // Only a ScriptError is caught, so anything else leaves the checker. Once the list is full
        // a refusal is dropped without a word, but the step has still ended early. State changed
        // by the step before it threw is not put back here, which is why steps that set such state
        // restore it themselves.
        try {
            step();
        } catch (const ScriptError& error) {
            if (!errors_.full()) {
                errors_.errors.push_back(error);
            }
        }
    }

    // ---- Functions

    std::string typeName(const Type& type) const {
        // The name is built as C++ writes it, from the inside out. A pointer's target comes first,
        // by a recursive call, so a const pointer to const char gives "const char*" and then "
        // const", while for other types the const goes in front of the name.
        std::string name;
        if (type.base == BaseType::kPointer) {
            name = typeName(type.pointed()) + "*";
        }
        if (type.isConst) {
            name += type.base == BaseType::kPointer ? " const" : "const ";
        }
        switch (type.base) {
            case BaseType::kPointer:
                break;
            case BaseType::kNull:
                name += "nullptr";
                break;
            case BaseType::kVoid:
                name += "void";
                break;
            case BaseType::kString:
                name += "String";
                break;
            case BaseType::kInt:
                name += "int";
                break;
            case BaseType::kBool:
                name += "bool";
                break;
            case BaseType::kChar:
                name += "char";
                break;
            case BaseType::kUnsignedShort:
                name += "unsigned short";
                break;
            case BaseType::kStruct:
                name += std::string(script_.structs[static_cast<std::size_t>(type.structure)].name);
                break;
            case BaseType::kText:
                name += "text";
                break;
            case BaseType::kStream:
                name += "stream";
                break;
            case BaseType::kEndl:
                name += "std::endl";
                break;
            case BaseType::kNothing:
                name += "nothing";
                break;
        }
        // An extent of 0 or less adds nothing, as it is no array of a known size. A reference to
        // an array needs parentheses around its ampersand, so int with an extent of 3 is "int[3]"
        // as an object and "int (&)[3]" as a reference.
        const std::string extent =
            type.extent > 0 ? "[" + std::to_string(type.extent) + "]" : std::string();
        if (type.isReference) {
            const std::string ampersands = type.isRvalue ? "&&" : "&";
            name += extent.empty() ? ampersands : " (" + ampersands + ")" + extent;
        } else {
            name += extent;
        }
        return name;
    }

    static bool sameType(const Type& a, const Type& b) {
        // The whole type is compared, its own const and reference included. Callers that want a
        // looser match strip those parts from copies first, as sameParameters does with the const
        // of a by-value parameter.
        return a.base == b.base && a.structure == b.structure && a.extent == b.extent &&
               a.isConst == b.isConst && a.isReference == b.isReference &&
               a.isRvalue == b.isRvalue && a.pointee == b.pointee &&
               a.pointeeConst == b.pointeeConst;
    }

    bool sameSignature(const Function& a, const Function& b) const {
        // The result is part of this comparison, unlike in sameParameters alone. defineOutside
        // needs it, as a definition outside the class must repeat the declared result too.
        return sameType(a.result, b.result) && sameParameters(a, b);
    }

    Parameter& parameter(const Function& function, int i) const {
        // i counts from 0 and must be below parameterCount. The reference can be changed even
        // though this method is const, because script_ is itself a reference; defaultArguments and
        // functionBody write through it. It does not survive implicitMember, which appends to the
        // parameters and may move them.
        return script_.parameters[rangeIndex(function.firstParameter, i)];
    }

    void declareFunction(int index) {
        // The declaration is filed under its name and then checked, so a refused function can
        // still be found by its calls. The checks run from the form of the function to its name,
        // its parameters and finally the earlier declarations of the same name.
        Function& function = script_.functions[static_cast<std::size_t>(index)];
        std::vector<int>& named = functionsNamed_[function.name];
        // A copy is taken before this function is added, so that refuseRedeclaration does not
        // compare the function with itself: one with a body would then count as defined twice.
        const std::vector<int> earlier = named;
        // Declared even if refused, so that its calls are not refused again.
        named.push_back(index);
        refuseStreams(function);
        // An operator's name cannot clash with an ordinary name, so it gets a check of its form
        // instead. main passes by the checks of names altogether.
        if (function.isOperator) {
            refuseOperatorForm(function);
        } else if (function.name != "main") {
            if (const auto refusal = nameRefusal(function.name)) {
                fail(function.where, *refusal);
            }
            if (const auto refusal =
                    globalNameRefusal(function.name, GlobalDeclaration::kFunction)) {
                fail(function.where, *refusal);
            }
            refuseStandardName(function.name, function.where);
            refuseUsedName(function.name, function.where, GlobalDeclaration::kFunction);
        }
        // This holds for operators and main too, but it can only matter for an ordinary name. A
        // struct and a function of one name would leave Name(...) open to two readings: a
        // temporary or a call.
        if (structsNamed_.count(function.name) != 0) {
            fail(function.where, quoted(function.name) + " already names a struct");
        }
        for (int i = 0; i < function.parameterCount; ++i) {
            const Parameter& declared = parameter(function, i);
            if (declared.type.base == BaseType::kVoid) {
                fail(declared.where, "a parameter cannot be void");
            }
            // A parameter named like a struct hides the struct from the parameters after it. In
            // f(int P, P q), q has i = 1, and the name of parameter 0 is that of q's struct, so q
            // is refused. Only earlier parameters are looked at, as a name takes effect after its
            // declaration.
            for (int j = 0; j < i && declared.type.base == BaseType::kStruct; ++j) {
                if (parameter(function, j).name == structName(declared.type)) {
                    fail(declared.where, hiddenStruct(structName(declared.type)));
                }
            }
        }
        refuseRedeclaration(function, earlier);
    }

    // Refuses `function` where it declares again one of the functions
    // `earlier` of its name (not an overload, taking other parameters) with
    // another result, or defines it again.
    void refuseRedeclaration(const Function& function, const std::vector<int>& earlier) const {
        for (const int other : earlier) {
            const Function& previous = script_.functions[static_cast<std::size_t>(other)];
            // Other parameters make an overload, which may have any result and a body of its own,
            // so the rest does not apply to it.
            if (!sameParameters(previous, function)) {
                continue;
            }
            if (!sameType(previous.result, function.result)) {
                fail(function.where, quoted(function.name) +
                                         " is already declared with these parameters and "
                                         "another result, which C++ cannot tell apart at a call");
            }
            // Two bodies for the same parameters are refused, but repeated declarations are fine,
            // as is a declaration beside one definition in either order.
            if (previous.body != StatementId::kNone && function.body != StatementId::kNone) {
                fail(function.where, quoted(function.name) + " is already defined");
            }
        }
    }

    // ---- Classes' members

    // What a special member C++ declares takes: another object of its class
    // to copy (const T&) or to move from (T&&).
    static constexpr int kCopying = 1;
    // 0 stands for neither: implicitMember is given it for a default constructor and for a
    // destructor, which take no object of the class.
    static constexpr int kMoving = 2;

    // How a member function is named in a message: `Box(const String&)`,
    // `Box::get() const`, `~Box()`, `Box::operator=(const Box&)`.
    std::string signatureOf(const Function& function) const {
        // function.owner must be a class's index, so this is not for functions outside classes;
        // signatureTail describes the parameters of those.
        const std::string owner(script_.structs[static_cast<std::size_t>(function.owner)].name);
        std::string signature;
        switch (function.kind) {
            case FunctionKind::kConstructor:
                signature = owner;
                break;
            case FunctionKind::kDestructor:
                signature = "~" + owner;
                break;
            case FunctionKind::kFree:
            case FunctionKind::kMember:
            case FunctionKind::kAssignment:
                signature = owner + "::" + std::string(function.name);
                break;
        }
        signature += "(";
        for (int i = 0; i < function.parameterCount; ++i) {
            signature += (i > 0 ? ", " : "") + typeName(parameter(function, i).type);
        }
        return signature + (function.isConst ? ") const" : ")");
    }

    // Whether `function` is the copy constructor or the copy assignment of its
    // class: it takes one reference to an object of the class.
    bool copies(const Function& function) const { return takesOwn(function, false); }
    // Whether it is the move constructor or the move assignment: it takes one
    // rvalue reference to an object of the class.
    bool moves(const Function& function) const { return takesOwn(function, true); }
    bool takesOwn(const Function& function, bool rvalue) const {
        // ownClassTaken gives the parameter's type where the function has the form of a copy or a
        // move, and null otherwise. For one function copies and moves cannot both hold, as
        // isRvalue decides between them.
        const Type* taken = ownClassTaken(script_, function);
        return taken != nullptr && taken->isRvalue == rvalue;
    }

    // A member function of a class (Function::owner): declared in its class,
    // or a definition outside it of one declared there.
    void declareMember(int index) {
        // Declarations in the class are filed by name in memberFunctions_, while a definition
        // outside is tied to one of them and not filed. Calls therefore look at the declaration,
        // with its access and const, and go from there to the code through its definition.
        Function& function = script_.functions[static_cast<std::size_t>(index)];
        const StructDefinition& owner = script_.structs[static_cast<std::size_t>(function.owner)];
        std::vector<int>& named =
            memberFunctions_[static_cast<std::size_t>(function.owner)][function.name];
        for (int i = 0; i < function.parameterCount; ++i) {
            const Parameter& declared = parameter(function, i);
            if (declared.type.base == BaseType::kVoid) {
                fail(declared.where, "a parameter cannot be void");
            }
        }
        // A definition outside the class takes a shorter way. The form of the function was judged
        // at its declaration, so here it must only match one.
        if (!function.inClass) {
            defineOutside(index, named);
            return;
        }
        refuseStreams(function);
        // The object is the left operand, so a member operator has one parameter for the right
        // one. operator= is left to refuseSpecialForm, as its kind is kAssignment and not kMember.
        if (function.isOperator && function.kind == FunctionKind::kMember &&
            function.parameterCount != 1) {
            fail(function.where, std::string(function.name) +
                                     " as a member takes one operand besides its object, not " +
                                     std::to_string(function.parameterCount));
        }
        // Constructors, destructors and operators have names fixed by the language, so the rules
        // for chosen names are for ordinary members. A function may not share its name with a data
        // member, as memberOfThis and memberCall look in the two maps separately.
        if (function.kind == FunctionKind::kMember && !function.isOperator) {
            if (const auto refusal = nameRefusal(function.name)) {
                fail(function.where, *refusal);
            }
            if (membersNamed_[static_cast<std::size_t>(function.owner)].count(function.name) != 0) {
                fail(function.where,
                     quoted(function.name) + " is already a member of " + std::string(owner.name));
            }
        }
        refuseSpecialForm(function);
        // An exact match in parameters, result and const is a repeated declaration. Anything else
        // under the same name is an overload, which is allowed for constructors, assignments and
        // operators. For an ordinary name there is thus at most one entry, which lets memberCall
        // take the first without choosing.
        for (const int other : named) {
            const Function& previous = script_.functions[static_cast<std::size_t>(other)];
            if (sameSignature(previous, function) && previous.isConst == function.isConst) {
                fail(function.where, signatureOf(function) + " is already declared");
            }
            if (function.kind != FunctionKind::kConstructor &&
                function.kind != FunctionKind::kAssignment && !function.isOperator) {
                fail(function.where, "overloaded member functions are not supported: " +
                                         quoted(function.name) + " is already declared in " +
                                         std::string(owner.name) + " with other parameters");
            }
        }
        named.push_back(index);
        // A function with a body in its class is its own definition, and so is one that is
        // defaulted or deleted, which needs no code elsewhere. The rest keep no definition until
        // defineOutside finds them one, and a call of a function left without one is refused as it
        // would not link.
        if (function.body != StatementId::kNone || function.definedAs != Definition::kWritten) {
            function.definition = index;
        }
    }

    // Refuses a constructor, destructor or operator= of a form C++ rejects or
    // the subset leaves out.
    void refuseSpecialForm(const Function& function) const {
        const std::string owner(script_.structs[static_cast<std::size_t>(function.owner)].name);
        // The five forms C++ lets a class default besides the default constructor are told apart
        // by kind and parameters, using copies and moves. A constructor such as Box(int) fits none
        // of them, so Box(int) = default is refused.
        const bool defaultable =
            function.kind == FunctionKind::kDestructor ||
            (function.kind == FunctionKind::kConstructor &&
             (function.parameterCount == 0 || copies(function) || moves(function))) ||
            (function.kind == FunctionKind::kAssignment && (copies(function) || moves(function)));
        if (function.definedAs == Definition::kDefaulted && !defaultable) {
            fail(function.where, signatureOf(function) +
                                     " cannot be defaulted: = default is for the default "
                                     "constructor, the copy and move constructors and "
                                     "assignments, and the destructor");
        }
        if (function.kind == FunctionKind::kDestructor) {
            if (function.parameterCount > 0) {
                fail(function.where, "a destructor takes no parameters");
            }
            // The rest of the checker can then count on a class's destructor being its own or one
            // that C++ defines.
            if (function.definedAs == Definition::kDeleted) {
                fail(function.where, "a deleted destructor is not supported: every object of " +
                                         owner + " could then never die");
            }
        }
        for (int i = 0; i < function.parameterCount; ++i) {
            const Type& type = parameter(function, i).type;
            // One parameter is the case C++ rejects: passing the argument would itself need this
            // constructor. A constructor that takes its own class by value beside other parameters
            // is let through.
            if (type.isStruct() && type.structure == function.owner && !type.isReference &&
                function.kind == FunctionKind::kConstructor && function.parameterCount == 1) {
                fail(parameter(function, i).where,
                     "a constructor cannot take its own class by value, as copying the "
                     "argument would call it again: write const " +
                         owner + "&");
            }
        }
        // With this refused, a copy in the subset takes const T&, so a const object and a
        // temporary can both be copied from. A move is not affected, as copies is false for it.
        if (copies(function) && !parameter(function, 0).type.isConst) {
            fail(parameter(function, 0).where,
                 std::string(function.kind == FunctionKind::kConstructor ? "a copy constructor"
                                                                         : "a copy assignment") +
                     " taking a non-const " + owner + "& is not supported: take const " + owner +
                     "&");
        }
        // Assignments that take anything else are refused, by-value ones among them, which leaves
        // a class with at most two: specialMembers stores exactly these as the candidates.
        if (function.kind == FunctionKind::kAssignment && !copies(function) && !moves(function)) {
            fail(function.where,
                 "of the program's own operator= the subset has the copy "
                 "assignment, operator=(const " +
                     owner + "&), and the move assignment, operator=(" + owner + "&&)");
        }
    }

    // A member function defined outside its class: the declaration in the
    // class that it defines, among `named`.
    void defineOutside(int index, const std::vector<int>& named) {
        Function& function = script_.functions[static_cast<std::size_t>(index)];
        // The first declaration that agrees in kind, const, result and parameters is the one
        // defined. A near miss, such as a forgotten const, is passed over and ends in the refusal
        // below, which shows the signature that was looked for.
        for (const int other : named) {
            Function& declaration = script_.functions[static_cast<std::size_t>(other)];
            if (declaration.kind != function.kind || declaration.isConst != function.isConst ||
                !sameSignature(declaration, function)) {
                continue;
            }
            // A definition may be recorded already from a body in the class, from = default or =
            // delete there, or from an earlier definition outside. Each of them makes this one a
            // second definition.
            if (declaration.definition >= 0) {
                fail(function.where, signatureOf(function) + " is already defined");
            }
            // Both sides point to the index of the body. From then on a call that found the
            // declaration gets to the code, and the two compare as one function in sameFunction.
            declaration.definition = index;
            function.definition = index;
            // explicit and the access are written in the class, so the definition takes them from
            // its declaration. Checks that are handed the definition then judge it the same way.
            function.isExplicit = declaration.isExplicit;
            function.access = declaration.access;
            return;
        }
        fail(function.where,
             "no member function of " +
                 std::string(script_.structs[static_cast<std::size_t>(function.owner)].name) +
                 " is declared as " + signatureOf(function) + ": declare it in the class first");
    }

    // A special member C++ declares for the class `owner` (one of the
    // program's own is not declared): its default constructor, its copy or
    // move constructor (`takes` kCopying or kMoving), its copy or move
    // assignment, or its destructor.
    int implicitMember(int owner, FunctionKind kind, int takes) {
        // The function is added to script_.functions but not to memberFunctions_, so it is reached
        // through the struct's lists of candidates and not by name. Both vectors it appends to may
        // move their elements: a Function or Parameter reference taken before a call of this must
        // not be used after it.
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(owner)];
        Function function;
        function.kind = kind;
        function.owner = owner;
        function.implicit = true;
        function.inClass = true;
        function.definedAs = Definition::kDefaulted;
        function.name =
            kind == FunctionKind::kAssignment ? std::string_view("operator=") : definition.name;
        function.where = definition.where;
        function.result.base = BaseType::kVoid;
        Type self;
        self.base = BaseType::kStruct;
        self.structure = owner;
        // An assignment gives T&, the object assigned to. The other special members keep the void
        // result set above.
        if (kind == FunctionKind::kAssignment) {
            function.result = self;
            function.result.isReference = true;
        }
        // A function's parameters are one run in script_.parameters. The start is noted even when
        // nothing is added, in which case parameterCount stays 0.
        function.firstParameter = static_cast<int>(script_.parameters.size());
        if (takes != 0) {
            Parameter other;
            other.where = definition.where;
            other.type = self;
            // kCopying gives const T& and kMoving gives T&&, the two forms that copies and moves
            // look for, so these functions are treated like the program's own from here on.
            other.type.isConst = takes == kCopying;
            other.type.isReference = true;
            other.type.isRvalue = takes == kMoving;
            script_.parameters.push_back(other);
            function.parameterCount = 1;
        }
        // The index is taken just before the function is appended, so it is the function's own:
        // one that C++ declares is its own definition.
        function.definition = static_cast<int>(script_.functions.size());
        script_.functions.push_back(function);
        return function.definition;
    }

    // The special members of the class `index`, as C++17 declares, defines,
    // defaults or deletes them, and which of them one instruction can do.
    void specialMembers(int index) {
        // The steps are: gather what the program declares, add what C++ declares, delete the
        // defaulted ones that cannot be defined, drop deleted moves from the candidates, and only
        // then choose which function makes, copies or moves an object. The structs are taken in
        // index order, and the members' classes must have been through this before the class that
        // holds them, as their results are read here.
        const auto at = static_cast<std::size_t>(index);
        std::vector<int> constructors;
        Declared declared;
        bool provided = false;
        for (std::size_t i = 0; i < script_.functions.size(); ++i) {
            const Function& function = script_.functions[i];
            // Definitions outside the class are skipped; their declarations in the class stand for
            // them, so no special member is counted twice.
            if (function.owner != index || !function.inClass) {
                continue;
            }
            const int which = static_cast<int>(i);
            if (function.kind == FunctionKind::kConstructor) {
                constructors.push_back(which);
                declared.copyConstructor = copies(function) ? which : declared.copyConstructor;
                declared.moveConstructor = moves(function) ? which : declared.moveConstructor;
                // This feeds the test for an aggregate below. A constructor that is only defaulted
                // does not set it unless it is explicit, which is the rule of C++17.
                provided = provided || userProvided(function) || function.isExplicit;
            } else if (function.kind == FunctionKind::kAssignment) {
                declared.copyAssignment = copies(function) ? which : declared.copyAssignment;
                declared.moveAssignment = moves(function) ? which : declared.moveAssignment;
            } else if (function.kind == FunctionKind::kDestructor) {
                declared.destructor = which;
            }
        }
        StructDefinition& definition = script_.structs[at];
        // The flag comes in with what was known from the class's text and can only be cleared
        // here. It decides between braces that give the members values and braces that call a
        // constructor, through constructed().
        definition.aggregate = definition.aggregate && !provided;
        const Declared implicit = declareImplicit(index, declared, constructors);
        // The candidates are stored before defineDefaulted runs, as that reads the constructors
        // from the struct and not from the local list.
        script_.structs[at].constructors = constructors;
        // declareImplicit has made sure that there is a copy assignment, so the first entry is a
        // real index. The move is added only where there is one.
        script_.structs[at].assignments = {implicit.copyAssignment};
        if (implicit.moveAssignment >= 0) {
            script_.structs[at].assignments.push_back(implicit.moveAssignment);
        }
        defineDefaulted(index, implicit, declared);
        // A defaulted move that C++ defines as deleted is no candidate: a
        // move then takes the copy ([over.match.funcs]).
        removeDeletedDefaultedMoves(index);
        StructDefinition& made = script_.structs[at];
        // Choosing with no arguments finds the default constructor, which may also be one whose
        // parameters all have defaults. usable then turns a deleted one, or none at all, into -1,
        // the value the later checks test for.
        const Choice choice = choose(script_, made.constructors, {}, false);
        made.defaultConstructor = usable(choice.function);
        made.copyConstructor = usable(implicit.copyConstructor);
        made.copyAssignment = usable(implicit.copyAssignment);
        // Where the class has no move among its candidates, this gives the copy, as C++ lets an
        // rvalue bind to const T&. moveConstructor below 0 therefore means that the object can be
        // neither moved nor copied.
        made.moveConstructor = movedBy(made.constructors, implicit.copyConstructor, true);
        made.moveAssignment = movedBy(made.assignments, implicit.copyAssignment, false);
        made.destructor = implicit.destructor;
        flatAndWritten(index);
    }

    // A class's special members, the program's declarations or C++'s.
    struct Declared {
        // Each field is an index into the script's functions, with -1 for one that is not
        // declared. specialMembers holds two of these, the program's own and the full set, as the
        // rules for deleting the copies need to know which moves the program declared itself.
        int copyConstructor = -1;
        int moveConstructor = -1;
        int copyAssignment = -1;
        int moveAssignment = -1;
        int destructor = -1;
    };

    // The special members C++ declares for the class `index` beside those
    // the program `declared` ([class.copy.ctor], [class.copy.assign]): each
    // one the program does not, the moves only where it declares no copy,
    // no other move and no destructor. Gives them all.
    Declared declareImplicit(int index, const Declared& declared, std::vector<int>& constructors) {
        Declared all = declared;
        // Any constructor of the program's, a copy or move constructor included, stops C++ from
        // declaring the default one. This test comes first for that reason: the constructors added
        // below would make the list look filled.
        if (constructors.empty()) {
            constructors.push_back(implicitMember(index, FunctionKind::kConstructor, 0));
        }
        if (all.copyConstructor < 0) {
            all.copyConstructor = implicitMember(index, FunctionKind::kConstructor, kCopying);
            constructors.push_back(all.copyConstructor);
        }
        // Only the program's declarations count here, so declared is read and not all, which
        // already holds the copies added above. A class with nothing but its own destructor gets
        // both copies and no move, and movedBy then gives its copies for moves.
        const bool movable =
            declared.copyConstructor < 0 && declared.copyAssignment < 0 && declared.destructor < 0;
        if (all.moveConstructor < 0 && movable && declared.moveAssignment < 0) {
            all.moveConstructor = implicitMember(index, FunctionKind::kConstructor, kMoving);
            constructors.push_back(all.moveConstructor);
        }
        if (all.copyAssignment < 0) {
            all.copyAssignment = implicitMember(index, FunctionKind::kAssignment, kCopying);
        }
        // A move constructor of the program's suppresses the move assignment, as the reverse does
        // above. The test reads declared again, or the move constructor that was just added would
        // stop this one.
        if (all.moveAssignment < 0 && movable && declared.moveConstructor < 0) {
            all.moveAssignment = implicitMember(index, FunctionKind::kAssignment, kMoving);
        }
        if (all.destructor < 0) {
            all.destructor = implicitMember(index, FunctionKind::kDestructor, 0);
        }
        return all;
    }

    // Defines as deleted each defaulted special member of the class `index`
    // that C++ cannot define, and the copies C++ declares where the program
    // `declared` a move.
    void defineDefaulted(int index, const Declared& all, const Declared& declared) {
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        // The candidates include both the defaulted ones the program wrote and those C++ declared.
        // Functions the program defines or deletes itself are left as they are.
        for (const int constructor : definition.constructors) {
            const Function& function = script_.functions[static_cast<std::size_t>(constructor)];
            if (function.definedAs != Definition::kDefaulted) {
                continue;
            }
            if (function.parameterCount == 0) {
                deleteIf(constructor, whyNoDefault(index));
            } else if (moves(function)) {
                deleteIf(constructor, whyNoCopy(index, kSpecialMove, "move constructor"));
            } else {
                deleteIf(constructor, whyNoCopy(index, kSpecialCopy, "copy constructor"));
            }
        }
        for (const int assignment : {all.copyAssignment, all.moveAssignment}) {
            if (assignment >= 0 &&
                script_.functions[static_cast<std::size_t>(assignment)].definedAs ==
                    Definition::kDefaulted) {
                const bool move = moves(script_.functions[static_cast<std::size_t>(assignment)]);
                deleteIf(assignment, whyNoCopy(index, move ? kSpecialMoveAssign : kSpecialAssign,
                                               move ? "move assignment" : "copy assignment"));
            }
        }
        // Either move is enough, and where both are declared the constructor is the one the reason
        // names.
        const int move =
            declared.moveConstructor >= 0 ? declared.moveConstructor : declared.moveAssignment;
        if (move >= 0) {
            const std::string because =
                "the class declares " +
                signatureOf(script_.functions[static_cast<std::size_t>(move)]) +
                ", and C++ deletes the copies it would declare where a class declares a move";
            for (const int copy : {all.copyConstructor, all.copyAssignment}) {
                // A copy the program declares itself is kept, even one it defaults. Both indices
                // are real here, as declareImplicit filled in the copies.
                if (script_.functions[static_cast<std::size_t>(copy)].implicit) {
                    deleteIf(copy, because);
                }
            }
        }
    }

    // Takes each defaulted move of the class `index` that C++ defined as
    // deleted out of its candidates.
    void removeDeletedDefaultedMoves(int index) {
        StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        for (std::vector<int>* candidates : {&definition.constructors, &definition.assignments}) {
            candidates->erase(
                std::remove_if(candidates->begin(), candidates->end(),
                               [&](int candidate) {
                                   const Function& function =
                                       script_.functions[static_cast<std::size_t>(candidate)];
                                   // deletedBecause_ holds only what the checker deleted, so this
                                   // takes out defaulted moves and leaves one the program wrote as
                                   // = delete. That one stays a candidate, and choosing it is
                                   // refused instead of falling back on the copy.
                                   return moves(function) && deletedBecause_.count(candidate) != 0;
                               }),
                candidates->end());
        }
    }

    // The constructor (or assignment) among `candidates` that moves an
    // object of the class: its move, or where it has none its copy `copy`.
    int movedBy(const std::vector<int>& candidates, int copy, bool constructor) const {
        // A move found here settles the matter even when it is deleted: usable gives -1 and the
        // copy is not tried. The copy is reached only where the candidates hold no move at all.
        for (const int candidate : candidates) {
            const Function& function = script_.functions[static_cast<std::size_t>(candidate)];
            if (moves(function) && (function.kind == FunctionKind::kConstructor) == constructor) {
                return usable(candidate);
            }
        }
        return usable(copy);
    }

    // `function`, or -1 if it is deleted or there is none.
    int usable(int function) const {
        // Later code can test one number against 0 instead of asking separately whether a function
        // exists and whether it may be used.
        return function >= 0 && script_.functions[static_cast<std::size_t>(function)].definedAs !=
                                    Definition::kDeleted
                   ? function
                   : -1;
    }

    // Defines the defaulted `function` as deleted, for `reason`, if there is one.
    void deleteIf(int function, const std::string& reason) {
        // An empty reason means that nothing stands in the way, so the result of whyNoDefault or
        // whyNoCopy can be passed on as it is. The text is kept by index, for requireCallable to
        // quote when something calls the function.
        if (!reason.empty()) {
            script_.functions[static_cast<std::size_t>(function)].definedAs = Definition::kDeleted;
            deletedBecause_[function] = reason;
        }
    }

    // The member of type `type` (an element's, for an array) of a class,
    // its own struct if it is one.
    const StructDefinition* classOf(const Type& type) const {
        // An array has the base of its element, so an array of structs gives the element's struct.
        // A pointer to a struct has the base kPointer and gives nullptr, although its structure
        // field is set.
        return type.base == BaseType::kStruct
                   ? &script_.structs[static_cast<std::size_t>(type.structure)]
                   : nullptr;
    }

    // Why the class `index`'s defaulted default constructor is deleted, or "".
    std::string whyNoDefault(int index) const {
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            // A member with an initialiser of its own needs no default constructor, whatever its
            // type.
            if (member.initialiser != Initialiser::kNone) {
                continue;
            }
            const StructDefinition* inner = classOf(member.type);
            const std::string named = "its member " + quoted(member.name);
            if (inner == nullptr) {
                // A const scalar left without a value is what C++ rejects. A const String passes,
                // as its constructor gives it a value.
                if (member.type.isConst && member.type.base != BaseType::kString) {
                    Type plain = member.type.element();
                    plain.isConst = false;
                    return named + " is a const " + typeName(plain) + " without an initialiser";
                }
                continue;
            }
            // The inner class's defaultConstructor is below 0 for one that is deleted, missing or
            // ambiguous, so the three cases give the same reason.
            if (inner->defaultConstructor < 0) {
                return named + " has no default constructor";
            }
            const Function& chosen =
                script_.functions[static_cast<std::size_t>(inner->defaultConstructor)];
            if (chosen.access != MemberAccess::kPublic) {
                return named + "'s default constructor is private";
            }
            // A const member of a class is acceptable only if the program's own constructor runs
            // for it, since C++ takes it that such a constructor sets the values.
            if (member.type.isConst && !userProvided(chosen)) {
                return named + " is a const " + std::string(inner->name) +
                       " without an initialiser, whose default constructor would leave it "
                       "without values";
            }
        }
        return {};
    }

    // Why the class `index`'s defaulted copy or move constructor
    // (kSpecialCopy, kSpecialMove) or copy or move assignment (kSpecialAssign,
    // kSpecialMoveAssign), `what`, is deleted, or "": a member that cannot be
    // assigned to, or whose own is deleted or private.
    std::string whyNoCopy(int index, unsigned special, const std::string& what) const {
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        // The first member that stands in the way gives the reason; the others are not looked at.
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            const std::string named = "its member " + quoted(member.name);
            const bool assigns = special == kSpecialAssign || special == kSpecialMoveAssign;
            // Constness blocks the assignments but not the constructors, so a class with a const
            // member can still be copied when it is made.
            if (assigns && member.type.isConst) {
                return named + " is const, which cannot be assigned to";
            }
            const StructDefinition* inner = classOf(member.type);
            if (inner == nullptr) {
                continue;
            }
            // For the moves, the inner class's entry may be its copy, as movedBy fills it in. A
            // member that can only be copied therefore does not delete the move of the class that
            // holds it.
            const int used = special == kSpecialCopy     ? inner->copyConstructor
                             : special == kSpecialAssign ? inner->copyAssignment
                             : special == kSpecialMove   ? inner->moveConstructor
                                                         : inner->moveAssignment;
            const bool deleted = used < 0;
            if (deleted ||
                script_.functions[static_cast<std::size_t>(used)].access != MemberAccess::kPublic) {
                return "its member " + quoted(member.name) + "'s " + what +
                       (deleted ? " is deleted" : " is private");
            }
        }
        return {};
    }

    // StructDefinition::flat and runsCode of the class `index`.
    void flatAndWritten(int index) {
        StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        // The two arrays are read side by side, so the order of the functions and the order of the
        // flags must be the same. A flag stays in flat only if nothing below takes it out, and
        // gets into runsCode only if the program's own body is behind it.
        const int specials[] = {definition.defaultConstructor, definition.copyConstructor,
                                definition.copyAssignment,     definition.destructor,
                                definition.moveConstructor,    definition.moveAssignment};
        const unsigned flags[] = {kSpecialDefault, kSpecialCopy, kSpecialAssign,
                                  kSpecialDestroy, kSpecialMove, kSpecialMoveAssign};
        unsigned flat = kSpecialAll;
        unsigned runsCode = 0;
        for (std::size_t k = 0; k < std::size(flags); ++k) {
            const int special = specials[k];
            // A special member that is deleted or missing cannot be done in any way, so its flag
            // goes, and there is no code to look for.
            if (special < 0) {
                flat &= ~flags[k];
                continue;
            }
            const Function& declaration = script_.functions[static_cast<std::size_t>(special)];
            // One the program provides is not flat even if it has no body anywhere yet. It sets
            // runsCode only when the definition has one, which is why definitions have to be
            // linked before this runs.
            if (userProvided(declaration)) {
                flat &= ~flags[k];
                const int defining = declaration.definition;
                if (defining >= 0 && script_.functions[static_cast<std::size_t>(defining)].body !=
                                         StatementId::kNone) {
                    runsCode |= flags[k];
                }
            }
        }
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            // The constructor then has a value to store, so making the object is no longer flat.
            // runsCode is not touched, as storing a value is no function of the program's.
            if (member.initialiser != Initialiser::kNone) {
                flat &= ~kSpecialDefault;
            }
            // The inner class's bits must be final before this. A flag survives only if all the
            // class members have it, while one that runs code is enough to set it: a struct
            // holding an array of a class with a written destructor loses kSpecialDestroy from
            // flat and gains it in runsCode.
            if (const StructDefinition* inner = classOf(member.type)) {
                flat &= inner->flat;
                runsCode |= inner->runsCode;
            }
        }
        definition.flat = flat;
        definition.runsCode = runsCode;
    }

    // Lays out the struct and names its members (the first of a name, for the
    // members after it), then refuses what its name and members break.
    void declareStruct(std::size_t index) {
        // The layout and the map of members are complete before the first refusal, so code that
        // uses a refused struct can still be checked. The refusals are then made in the order of
        // the members, and the first one ends the struct's checking.
        StructDefinition& definition = script_.structs[index];
        std::unordered_map<std::string_view, int>& named = membersNamed_[index];
        std::unordered_set<std::string_view> usedStructs;  // the structs its members are of
        int tooLarge = -1;  // the member that makes the struct larger than kLargestObject
        Layout& layout = definition.layout;
        layout = {0, 1, 0};
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            // emplace does not replace an entry, so the first member of a name keeps it. The loop
            // below finds a duplicate by an index that differs from its own.
            named.emplace(member.name, i);
            if (member.type.base == BaseType::kStruct) {
                usedStructs.insert(structName(member.type));
            }
            const Layout part = layoutOf(script_, member.type);
            // A member whose single element is already too large does not get the blame here; this
            // keeps one huge type from being reported again in each struct that holds it. An array
            // of small elements that grows too large is still reported.
            const bool partRefused =
                layoutOf(script_, member.type.element()).bytes > kLargestObject;
            // For char c; int n; the char ends at 1, the int starts at 4 and ends at 8, and the
            // alignment becomes 4. parts counts each member as one plus the parts inside it, so it
            // is 2 here.
            layout.bytes = sizeSum(aligned(layout.bytes, part.alignment), part.bytes);
            layout.alignment = std::max(layout.alignment, part.alignment);
            layout.parts = sizeSum(layout.parts, sizeSum(part.parts, 1));
            // Only the first member that crosses the limit is kept. The sizes saturate at
            // kNoLayout, so the members after it cross the limit as well.
            if (tooLarge < 0 && layout.bytes > kLargestObject && !partRefused) {
                tooLarge = i;
            }
        }
        // An empty struct takes a byte, as C++ has it.
        layout.bytes = std::max<std::uint64_t>(aligned(layout.bytes, layout.alignment), 1);
        refuseStandardName(definition.name, definition.where);
        refuseUsedName(definition.name, definition.where, GlobalDeclaration::kStruct);
        if (structsNamed_.at(definition.name) != static_cast<int>(index)) {
            fail(definition.where, quoted(definition.name) + " is already defined");
        }
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            if (const auto refusal = nameRefusal(member.name)) {
                fail(member.where, *refusal);
            }
            // The second of two equal names is the one refused, as the map holds the index of the
            // first.
            if (named.at(member.name) != i) {
                fail(member.where, quoted(member.name) + " is already a member of " +
                                       std::string(definition.name));
            }
            // Before the member, the name is the struct's; after it, the
            // member's: g++ rejects the first, both compilers the second.
            if (usedStructs.count(member.name) != 0) {
                fail(member.where, quoted(member.name) + " is a struct that " +
                                       std::string(definition.name) +
                                       " uses: a member of that name would change what it "
                                       "names in " +
                                       std::string(definition.name) + "; choose another name");
            }
            if (i == tooLarge) {
                fail(member.where, quoted(member.name) + " makes " + std::string(definition.name) +
                                       " larger than " + std::to_string(kLargestObject) +
                                       " bytes, the largest object g++ and clang allow");
            }
        }
    }

    std::string_view structName(const Type& type) const {
        return script_.structs[static_cast<std::size_t>(type.structure)].name;
    }

    // Why the struct `name` cannot name a type here: a variable hides it.
    static std::string hiddenStruct(std::string_view name) {
        return quoted(name) +
               " is a variable here, which hides the struct of that name: it cannot name a type";
    }

    // Each declaration's definition, wherever it is in the program.
    // ---- Objects of static storage

    // The objects a declaration at namespace scope declares, named from the
    // rest of the program's text on; their initialisers are checked later,
    // by namespaceInitialisers().
    void declareNamespaceObjects(StatementId id) {
        // This pass gives the objects names and places in script_.statics, and
        // namespaceInitialisers checks their values later. A function's body can therefore refer
        // to any of them, with the order of the text enforced by namespaceObject.
        const SyntaxStatement& statement = script_.at(id);
        for (int i = 0; i < statement.declaratorCount && !errors_.full(); ++i) {
            const auto index = rangeIndex(statement.firstDeclarator, i);
            Declarator& declarator = script_.declarators[index];
            guarded(declarator.where, [&] {
                refuseStaticReference(declarator);
                // The type must be known here, before any initialiser is checked, so auto has
                // nothing to be deduced from at this point.
                if (declarator.type.isAuto) {
                    fail(declarator.where,
                         "auto at namespace scope is not supported: write the type");
                }
                refuseNamespaceName(declarator.name, declarator.where);
                // The index is set after all the refusals. A declarator refused above keeps a
                // negative staticObject, by which declare passes over it in the later pass, so it
                // is not reported twice.
                declarator.staticObject = static_cast<int>(script_.statics.size());
                script_.statics.push_back({static_cast<int>(index), id, false});
                namespaceObjects_.emplace(declarator.name, declarator.staticObject);
            });
        }
    }

    static void refuseStaticReference(const Declarator& declarator) {
        if (declarator.type.isReference) {
            fail(declarator.where,
                 "a reference of static storage (at namespace scope, or static) is not "
                 "supported: name the object itself, or declare the reference in a function");
        }
    }

    // Refuses a name at namespace scope that C++ would find declared there already.
    void refuseNamespaceName(std::string_view name, Location where) const {
        // The checks go from the name itself to clashes with the library, with using declarations,
        // with functions and with other objects. Functions have all been declared by this time, so
        // a function that stands later in the text clashes too.
        if (const auto refusal = nameRefusal(name)) {
            fail(where, *refusal);
        }
        if (const auto refusal = globalNameRefusal(name, GlobalDeclaration::kVariable)) {
            fail(where, *refusal);
        }
        refuseStandardName(name, where);
        refuseUsedName(name, where, GlobalDeclaration::kVariable);
        if (functionsNamed_.count(name) != 0) {
            fail(where, quoted(name) + " already names a function");
        }
        if (namespaceObjects_.count(name) != 0) {
            fail(where, quoted(name) + " is already declared at namespace scope");
        }
    }

    // The initialisers of the objects at namespace scope, checked in main's
    // context, as their code runs before main's body in main's frame; main's
    // body goes on from the slots they leave (namespaceContext_).
    void namespaceInitialisers() {
        // Without main there is no function whose frame could hold this code, so the initialisers
        // are left unchecked.
        if (script_.namespaceDeclarations.empty() || script_.main < 0) {
            return;
        }
        // -1 leaves no class, so private members are out of reach and this means nothing here.
        beginContext(script_.main, -1, false);
        openScope();
        // While this is set, declare takes the slot of an object that is declared already and
        // records constants by object, so that other functions can use them.
        namespacePass_ = true;
        for (const StatementId id : script_.namespaceDeclarations) {
            statement(id);
        }
        namespacePass_ = false;
        // The context is saved before anything clears it: functionBody calls beginContext for
        // other functions as well, and main takes this copy back when its turn comes. The scopes
        // are not part of it, as main's body opens its own.
        namespaceContext_ = {slotTypes_,  slotConstants_, slotStatic_,
                             slotScopes_, staticSlots_,   frameBytes_};
        closeScope();
    }

    // The slot that names the object of static storage `object` in the
    // function being checked, given at its first use.
    int staticSlot(int object) {
        // An object has one number in script_.statics for the whole program and a slot in each
        // function that names it. The map is cleared by beginContext, so the second function to
        // name the object gives it a slot of its own.
        const auto found = staticSlots_.find(object);
        if (found != staticSlots_.end()) {
            return found->second;
        }
        const StaticObject& declared = script_.statics[static_cast<std::size_t>(object)];
        const int slot =
            newSlot(script_.declarators[static_cast<std::size_t>(declared.declarator)].type);
        slotStatic_[static_cast<std::size_t>(slot)] = true;
        // A constant known from the namespace pass is copied into the new slot, which lets
        // constant() treat the name like that of a local const. With const int n = 3; at namespace
        // scope, int a[n]; in a function finds 3 here.
        if (const auto value = staticConstants_.find(object); value != staticConstants_.end()) {
            slotConstants_[static_cast<std::size_t>(slot)] = value->second;
        }
        staticSlots_.emplace(object, slot);
        // The pair of slot and object tells which object a slot of this function stands for.
        // noteAddressed searches these pairs as well.
        current().statics.emplace_back(slot, object);
        return slot;
    }

    // An object at namespace scope that `expression` names, declared before
    // it; false where there is none.
    bool namespaceObject(Expression& expression) {
        // The lookup is by name alone, and the place of the declaration is compared after it. An
        // object declared further down is refused with its line and not reported as undeclared.
        const auto found = namespaceObjects_.find(expression.name);
        if (found == namespaceObjects_.end()) {
            return false;
        }
        const Declarator& declarator = script_.declarators[static_cast<std::size_t>(
            script_.statics[static_cast<std::size_t>(found->second)].declarator)];
        if (declarator.where.offset > expression.where.offset) {
            fail(expression.where, quoted(expression.name) +
                                       " is declared at namespace scope "
                                       "only after this, at line " +
                                       std::to_string(declarator.where.line) +
                                       ": C++ finds a name from its declaration on");
        }
        // Taking the slot may create it. The comparison with initialising_ works because declare
        // took the same slot for the object before checking its initialiser.
        expression.slot = staticSlot(found->second);
        if (expression.slot == initialising_) {
            fail(expression.where, quoted(expression.name) +
                                       " is used in its own initialiser, before it is "
                                       "constructed");
        }
        expression.type = declarator.type.object();
        expression.lvalue = true;
        return true;
    }

    // Ties each declaration of a function outside classes to its definition,
    // the one of its name and parameters with a body.
    void linkDefinitions() {
        // Each declaration is compared with all functions of its name, itself included, so a
        // definition becomes its own definition. The parameters alone decide here, since two
        // declarations with equal parameters and different results were refused before.
        for (auto& [name, indices] : functionsNamed_) {
            for (const int index : indices) {
                Function& function = script_.functions[static_cast<std::size_t>(index)];
                for (const int other : indices) {
                    const Function& candidate = script_.functions[static_cast<std::size_t>(other)];
                    if (candidate.body != StatementId::kNone &&
                        sameParameters(candidate, function)) {
                        function.definition = other;
                    }
                }
            }
        }
    }

    // Refuses a std::ostream taken or given other than by non-const
    // reference: a stream is not copied, and a const one cannot be written to.
    void refuseStreams(const Function& function) const {
        // One rule serves results and parameters, each reported at its own place; the result has
        // no place of its own and uses the function's.
        const auto refuse = [](const Type& type, Location where) {
            if (type.base == BaseType::kStream && (!type.isReference || type.isConst)) {
                fail(where,
                     "a std::ostream is taken and given by reference, std::ostream&: a "
                     "stream is not copied, and a const one cannot be written to");
            }
        };
        refuse(function.result, function.where);
        for (int i = 0; i < function.parameterCount; ++i) {
            refuse(parameter(function, i).type, parameter(function, i).where);
        }
    }

    // Refuses an operator function outside classes that C++ rejects or the
    // subset leaves out: it takes two operands, one an object of the
    // program's classes (or, for a comparison, a String, which has none of
    // its own); operator<< prints to a std::ostream& it takes first.
    void refuseOperatorForm(const Function& function) const {
        const std::string name(function.name);
        // The count comes first, as the loop below reads parameters 0 and 1.
        if (function.parameterCount != 2) {
            fail(function.where, name + " outside a class takes two operands, not " +
                                     std::to_string(function.parameterCount));
        }
        const bool comparison = isComparisonOperator(function.name);
        bool classes = false;
        for (int i = 0; i < 2; ++i) {
            const Type& type = parameter(function, i).type;
            // One operand of the program's own types is enough, on either side. A String counts
            // for the comparisons alone, so an operator== between String and a text may be
            // declared while an operator+ between them may not.
            classes = classes || type.isStruct() || (comparison && type.isString());
        }
        if (!classes) {
            fail(function.where,
                 name + " must take an object of one of the program's classes" +
                     (comparison ? " or a String" : "") +
                     (function.name == "operator+" || function.name == "operator+="
                          ? ": String has its own, which another would make ambiguous"
                          : ": C++ lets a program define operators only for its own types"));
        }
        // The stream has been checked to be a non-const reference by refuseStreams. What remains
        // is that it comes first, as in std::cout << x.
        if (function.name == "operator<<" &&
            parameter(function, 0).type.base != BaseType::kStream) {
            fail(parameter(function, 0).where,
                 "of the program's own operator<< the subset has the one that prints, "
                 "std::ostream& operator<<(std::ostream& out, const T& x)");
        }
    }

    static bool isComparisonOperator(std::string_view name) {
        return name == "operator==" || name == "operator!=" || name == "operator<";
    }

    // Whether `a` and `b` take the same parameters, so that they declare one
    // function: a by-value parameter's own const is not part of it.
    bool sameParameters(const Function& a, const Function& b) const {
        if (a.parameterCount != b.parameterCount) {
            return false;
        }
        for (int i = 0; i < a.parameterCount; ++i) {
            Type first = parameter(a, i).type;
            Type second = parameter(b, i).type;
            // f(int) and f(const int) declare one function, as the const matters only inside the
            // body. For a reference the const is part of what the caller gives, so f(int&) and
            // f(const int&) stay two functions.
            if (!first.isReference) {
                first.isConst = false;
                second.isConst = false;
            }
            if (!sameType(first, second)) {
                return false;
            }
        }
        return true;
    }

    // The state of checking a function's body, reset: for `index`, in the
    // class `owner` (-1 for none), its *this const or not.
    void beginContext(int index, int owner, bool constThis) {
        // Slots are numbered from 0 again for each function, and what is indexed by slot must be
        // cleared together with them. Names at namespace scope, staticConstants_ and the counter
        // of scope ids are left alone, as they hold for the whole program.
        function_ = index;
        class_ = owner;
        constThis_ = constThis;
        slotTypes_.clear();
        slotConstants_.clear();
        bindings_.clear();
        scopes_.clear();
        scopeIds_.clear();
        slotScopes_.clear();
        slotStatic_.clear();
        staticSlots_.clear();
        returns_.clear();
        loops_ = 0;
        frameBytes_ = 0;
        frameRefused_ = false;
    }

    void functionBody(int index) {
        const Function& defined = script_.functions[static_cast<std::size_t>(index)];
        beginContext(index, defined.owner, defined.isConst);
        // main's slots go on from those of the namespace initialisers, as both run in main's
        // frame. The name of a namespace object then finds the slot it had there, and the bytes
        // already held count towards main's limit.
        if (index == script_.main && namespaceContext_) {
            std::tie(slotTypes_, slotConstants_, slotStatic_, slotScopes_, staticSlots_,
                     frameBytes_) = *namespaceContext_;
        }
        openScope();
        Function& function = current();
        // Parameters are declared in their order before the body, so they take the first new
        // slots. Each is guarded by itself, and one that is refused does not keep the others from
        // being declared.
        for (int i = 0; i < function.parameterCount; ++i) {
            Parameter& declared = parameter(function, i);
            guarded(declared.where, [&] {
                if (!declared.name.empty()) {
                    declared.slot = declare(declared.name, declared.where, declared.type);
                } else {
                    // A parameter without a name still takes a slot, since the caller passes a
                    // value for it.
                    declared.slot = newSlot(declared.type);
                }
                holdOnStack(declared.type, declared.where,
                            declared.name.empty() ? "this parameter" : quoted(declared.name));
            });
        }
        // A constructor's initialisers are checked after the parameters, which they may use, and
        // before the body.
        if (function.initialisers != StatementId::kNone) {
            statement(function.initialisers);
        }
        // The body's outermost block shares the parameters' scope.
        const SyntaxStatement& body = script_.at(function.body);
        // The children are walked here and not through statement(), which would open a scope for
        // the block. A local with the name of a parameter is then found in the same scope and
        // refused, as C++ has it.
        for (int i = 0; i < body.childCount && !errors_.full(); ++i) {
            statement(script_.children[rangeIndex(body.firstChild, i)]);
        }
        // statement() sets this for other statements. The body's own block does not go through it,
        // so it is set by hand.
        script_.at(function.body).function = index;
        // These are read after the whole body, when all locals have their slots and all objects
        // are counted.
        current().slotCount = static_cast<int>(slotTypes_.size());
        current().frameBytes = frameBytes_;
        // This has to wait for the end of the body: whether a copy can be left out depends on all
        // the returns, including those after the one judged.
        findElidedReturns();
        class_ = -1;
    }

    // The default member initialisers of the class `index`, each checked as
    // a variable's initialiser in the class's scope, where its constructors use it.
    void memberInitialisers(int index) {
        if (script_.functions.empty()) {
            return;
        }
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(index)];
        for (int i = 0; i < definition.memberCount && !errors_.full(); ++i) {
            Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            if (member.initialiser == Initialiser::kNone) {
                continue;
            }
            // No constructor is running, so main stands in as the function, or function 0 without
            // one. The class is set, which gives the initialiser access to the private members and
            // to the names of its class.
            beginContext(std::max(script_.main, 0), index, false);
            openScope();
            // While this is i, memberOfThis refuses members with an index of i or more. In int a =
            // b; int b = 1; the initialiser of a has i = 0 and names member 1, which is not made
            // yet.
            initialisingMember_ = i;
            guarded(member.where, [&] {
                member.constructor = initialiseMember(member, member.initialiser,
                                                      member.firstArgument, member.argumentCount);
            });
            // Reset after guarded, so it happens for a refused initialiser as well. Left set, it
            // would make later uses of members look too early.
            initialisingMember_ = -1;
            class_ = -1;
        }
    }

    // Checks `member` initialised by the `count` arguments at
    // `firstArgument`, as `form` says (its default initialiser, or a
    // constructor's initialiser of it), as a declared variable would be;
    // gives the constructor chosen.
    int initialiseMember(const Member& member, Initialiser form, int firstArgument, int count) {
        // A declarator is made up for the member, so that one set of rules serves variables and
        // members. It has no slot and is not declared, and initialiser() asks for neither.
        Declarator declarator;
        declarator.name = member.name;
        declarator.where = member.where;
        declarator.type = member.type;
        declarator.initialiser = form;
        declarator.firstArgument = firstArgument;
        declarator.argumentCount = count;
        initialiser(declarator);
        return declarator.constructor;
    }

    // The default arguments of the function `index`, each checked where it
    // is declared (names no local or parameter) and given to every
    // declaration of the function, as C++ gathers them.
    void defaultArguments(int index) {
        const Function& function = script_.functions[static_cast<std::size_t>(index)];
        bool given = false;
        for (int i = 0; i < function.parameterCount; ++i) {
            Parameter& declared = parameter(function, i);
            // This keeps the defaults at the end of the list, as a call leaves out arguments from
            // the end: f(int a = 1, int b) is refused at b.
            if (declared.defaultArgument == ExpressionId::kNone) {
                if (given) {
                    fail(declared.where,
                         "a parameter after one with a default argument needs one "
                         "too");
                }
                continue;
            }
            given = true;
            // Declarations of one function share the expression once it has been handed on below,
            // so its id may turn up again. It is checked a single time, as checking writes into
            // the expression and can turn an operator into a call.
            if (!checkedDefaults_.insert(static_cast<int>(declared.defaultArgument)).second) {
                continue;  // given by an earlier declaration, and checked there
            }
            // The context is fresh and has no class and no parameters, so a name in the default
            // can only mean something at namespace scope.
            beginContext(std::max(script_.main, 0), -1, false);
            openScope();
            value(declared.defaultArgument);
            const std::string role =
                "the default argument of " +
                (declared.name.empty() ? std::string("this parameter") : quoted(declared.name));
            // The default initialises the parameter just as an argument in a call would, with the
            // same split between references and values that callArguments makes.
            if (declared.type.isReference) {
                bindReference(declared.type, declared.defaultArgument, role);
            } else {
                copyInitialise(declared.type, declared.defaultArgument, role);
            }
            // The default is stored in each declaration of the function, so a call may go through
            // any of them and still find it. A later declaration that brings a different
            // expression of its own is refused.
            for (std::size_t other = 0; other < script_.functions.size(); ++other) {
                if (static_cast<int>(other) != index && sameFunction(function, index, other)) {
                    Parameter& again = parameter(script_.functions[other], i);
                    if (again.defaultArgument != ExpressionId::kNone &&
                        again.defaultArgument != declared.defaultArgument &&
                        static_cast<int>(other) > index) {
                        fail(again.where,
                             "a default argument is given once, in one declaration "
                             "of the function");
                    }
                    again.defaultArgument = declared.defaultArgument;
                }
            }
        }
    }

    // Whether `other` (an index) declares the function `function` (at `index`) declares.
    bool sameFunction(const Function& function, int index, std::size_t other) const {
        const Function& candidate = script_.functions[other];
        // A function without a definition stands for itself, by its own index. Two declarations
        // are one function when they lead to the same definition, so an overload of the same name
        // is kept apart even with an equal number of parameters.
        const int defining = function.definition >= 0 ? function.definition : index;
        const int candidateDefining =
            candidate.definition >= 0 ? candidate.definition : static_cast<int>(other);
        return !candidate.implicit && candidate.owner == function.owner &&
               candidate.name == function.name && defining == candidateDefining &&
               candidate.parameterCount == function.parameterCount;
    }

    // A constructor's member initialisers, or its delegation to another.
    void constructorInitialisers() {
        const Function& function = current();
        const int owner = function.owner;
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(owner)];
        // Marks the members the list initialises, by their place in the class. It serves two
        // checks: that a member is not given twice, and afterwards which members were left out.
        std::vector<bool> given(static_cast<std::size_t>(definition.memberCount), false);
        for (int j = 0; j < function.initialiserCount; ++j) {
            MemberInitialiser& initialiser =
                script_.memberInitialisers[rangeIndex(function.firstInitialiser, j)];
            guarded(initialiser.where, [&] {
                // The class's own name in this list means delegation, not a member, so it is
                // tested before the members are searched.
                if (initialiser.name == definition.name) {
                    delegation(initialiser, function.initialiserCount);
                    return;
                }
                const auto found =
                    membersNamed_[static_cast<std::size_t>(owner)].find(initialiser.name);
                if (found == membersNamed_[static_cast<std::size_t>(owner)].end()) {
                    fail(initialiser.where, std::string(definition.name) + " has no member " +
                                                quoted(initialiser.name) + " to initialise");
                }
                if (given[static_cast<std::size_t>(found->second)]) {
                    fail(initialiser.where, quoted(initialiser.name) + " is initialised twice");
                }
                given[static_cast<std::size_t>(found->second)] = true;
                const Member& member =
                    script_.members[rangeIndex(definition.firstMember, found->second)];
                // The index in the class is what counts and not the place in the list, as C++
                // makes members in the order of their declaration. With a declared before b, b(a)
                // is accepted wherever it stands and a(b) is refused.
                initialisingMember_ = found->second;
                initialiser.member = found->second;
                try {
                    initialiser.constructor =
                        initialiseMember(member,
                                         initialiser.braces || initialiser.argumentCount == 0
                                             ? Initialiser::kBraces
                                             : Initialiser::kParentheses,
                                         initialiser.firstArgument, initialiser.argumentCount);
                } catch (...) {
                    // guarded goes on with the next initialiser after a refusal, so the mark has
                    // to be taken back here before the exception leaves.
                    initialisingMember_ = -1;
                    throw;
                }
                initialisingMember_ = -1;
            });
        }
        if (function.initialiserCount == 1 &&
            script_.memberInitialisers[static_cast<std::size_t>(function.firstInitialiser)].member <
                0) {
            return;  // a delegating constructor's members are its target's to make
        }
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            // Members that were neither listed nor given a value of their own are
            // default-initialised. Each is guarded alone, so one constructor can be told about
            // several members; the place reported is the constructor's.
            if (!given[static_cast<std::size_t>(i)] && member.initialiser == Initialiser::kNone) {
                guarded(function.where,
                        [&] { requireDefault(member.type, function.where, member); });
            }
        }
    }

    // `Name(...)` among a constructor's initialisers: it delegates to
    // another of its class's constructors, which makes the object.
    void delegation(MemberInitialiser& initialiser, int count) {
        const Function& function = current();
        // C++ lets a delegating constructor have nothing else in its list, since the other
        // constructor makes all the members.
        if (count != 1) {
            fail(initialiser.where,
                 "a constructor that delegates to another has no other initialisers");
        }
        Type self;
        self.base = BaseType::kStruct;
        self.structure = function.owner;
        initialiser.member = -1;
        initialiser.constructor =
            construct(self, initialiser.firstArgument, initialiser.argumentCount,
                      initialiser.braces, false, initialiser.where);
        const Function& target =
            script_.functions[static_cast<std::size_t>(initialiser.constructor)];
        if (target.definition == function_) {
            fail(initialiser.where, "this constructor delegates to itself, without end");
        }
    }

    // Refuses a member of `type` that a constructor leaves to be
    // default-initialised where C++ cannot: a const scalar, or an object of a
    // class without a usable default constructor.
    void requireDefault(const Type& type, Location where, const Member& member) const {
        const std::string named = quoted(member.name);
        // For an array the class is the element's. Nothing is asked about the scalars inside that
        // class, as its own default constructor was judged in whyNoDefault.
        if (const StructDefinition* inner = classOf(type)) {
            if (inner->defaultConstructor < 0) {
                fail(where, "the member " + named + " is not initialised, and " +
                                std::string(inner->name) +
                                " has no default constructor: initialise it in the "
                                "constructor's initialisers");
            }
            return;
        }
        if (type.isConst && type.base != BaseType::kString) {
            fail(where, "the const member " + named +
                            " must be initialised, in the constructor's initialisers or where "
                            "it is declared");
        }
    }

    // Where a return names a local of the function's result type, the
    // compilers may elide the copy, and differ on when: g++ when every return
    // of the function names that local and it is declared in the function's
    // outermost block; clang when every return within the block that declares
    // it (before its declaration too) names it.
    void findElidedReturns() {
        // Each return of a local is compared with all returns of the function. In if (c) { T a;
        // return a; } return T(); the scope of a is not open at the second return, so clang's rule
        // holds, while g++'s fails because a is not in the outermost block.
        for (const ReturnSite& site : returns_) {
            if (site.slot < 0) {
                // A return of anything else has no copy of a local to leave out, but it still
                // counts as other in the loop below, where it can spoil the elision of the rest.
                continue;
            }
            const int scope = slotScopes_[static_cast<std::size_t>(site.slot)];
            bool byClang = true;
            bool byGxx = scope == outermostScope_;
            for (const ReturnSite& other : returns_) {
                const bool inScope = std::find(other.openScopes.begin(), other.openScopes.end(),
                                               scope) != other.openScopes.end();
                // A return outside the block of the local does not matter to this rule; one inside
                // it has to name the same slot.
                byClang = byClang && (!inScope || other.slot == site.slot);
                // This asks for the same slot in all returns wherever they stand, so one return
                // T(); anywhere clears it.
                byGxx = byGxx && other.slot == site.slot;
            }
            SyntaxStatement& statement = script_.at(site.statement);
            statement.returnsNamedLocal = true;
            statement.elision = (byClang ? kElidedByClang : 0U) | (byGxx ? kElidedByGxx : 0U);
        }
    }

    int newSlot(const Type& type) {
        // Four vectors are indexed by slot and have to grow together. A slot made with no open
        // scope gets -1, which matches no scope's id.
        slotTypes_.push_back(type);
        slotConstants_.emplace_back();
        slotStatic_.push_back(false);
        slotScopes_.push_back(scopeIds_.empty() ? -1 : scopeIds_.back());
        return static_cast<int>(slotTypes_.size() - 1);
    }

    // Whether a variable named `name` is in scope: C++ finds it, not a
    // function or a struct of that name.
    bool isVariable(std::string_view name) const {
        const auto found = bindings_.find(name);
        // closeScope leaves an empty stack behind for a name it has seen, so finding the name is
        // not enough.
        return found != bindings_.end() && !found->second.empty();
    }

    int declare(std::string_view name, Location where, const Type& type) {
        if (const auto refusal = nameRefusal(name)) {
            fail(where, *refusal);
        }
        std::vector<Binding>& bindings = bindings_[name];
        // scopes_.size() is the depth of the innermost open block. An equal depth means the same
        // block here, because the bindings of closed blocks have been removed.
        if (!bindings.empty() && bindings.back().scope == scopes_.size()) {
            fail(where, quoted(name) + " is already declared in this " +
                            (scopes_.size() == 1 ? (script_.wholeProgram ? "function" : "script")
                                                 : "block"));
        }
        // C++ refuses for (int i = 0; ...) { int i; }, though the braces open a block. In a
        // function's outermost block the first clause has depth 2, the scope of the body 3 and its
        // braces 4; the second i is declared at depth 4 and finds a binding at depth 2, which are
        // the pair kept in forScopes_.
        if (!bindings.empty() && !forScopes_.empty() && forScopes_.back().body == scopes_.size() &&
            bindings.back().scope == forScopes_.back().init) {
            fail(where, quoted(name) +
                            " is already declared by this for loop's first clause, which C++ "
                            "does not let the outermost block of its body declare again");
        }
        const int slot = newSlot(type);
        // The binding goes on the name's stack and the name on the scope's list. closeScope walks
        // that list and pops one binding for each entry, so the two must be changed together.
        bindings.push_back({slot, scopes_.size()});
        scopes_.back().push_back(name);
        return slot;
    }

    // Adds an object of `type` to the bytes the function's call holds on the
    // stack, refusing, once, the object `what` at `where` that takes them
    // past kMaxStackBytes.
    void holdOnStack(const Type& type, Location where, const std::string& what) {
        const Layout layout = layoutOf(script_, type);
        // Bytes are added and not given back when a block ends, so two blocks that follow each
        // other count in full. The sum saturates, so an object of unknown size keeps the total
        // above the limit.
        frameBytes_ = sizeSum(frameBytes_, layout.bytes);
        if (frameBytes_ <= kMaxStackBytes || frameRefused_) {
            return;
        }
        // Set before fail throws, so that the function is refused once, at the object that crosses
        // the limit, and the objects after it pass.
        frameRefused_ = true;
        const std::string size = layout.bytes == kNoLayout
                                     ? "2^64 bytes or more"
                                     : std::to_string(layout.bytes) + " bytes";
        fail(where, what + " (" + article(typeName(type.object())) + ", " + size + ") makes " +
                        std::string(current().name) + " hold more than " +
                        describeBytes(kMaxStackBytes) +
                        " on the stack (its parameters, variables and temporaries counted "
                        "together), the most the explorer runs: half the compiled program's "
                        "8 MiB stack");
    }

    void refuseStandardName(std::string_view name, Location where) const {
        // Without using namespace std; the library's names have to be written with std::, so they
        // cannot clash with the program's.
        if (script_.usesNamespaceStd && isStandardName(name)) {
            fail(where, quoted(name) +
                            " is also a name of the standard library, which using namespace "
                            "std makes visible here: a call could find either; choose "
                            "another name");
        }
    }

    // `using std::cout;` declares cout, which a function of that name would
    // clash with and a struct would be hidden by; std::endl is a function,
    // which hides a struct and overloads with a function.
    void refuseUsedName(std::string_view name, Location where, GlobalDeclaration declared) const {
        // endl is let through for a function, as the two overload, while cout is a variable and
        // clashes with any kind of declaration.
        const bool used =
            (name == "cout" && script_.usesCout) ||
            (name == "endl" && script_.usesEndl && declared != GlobalDeclaration::kFunction);
        if (used) {
            const std::string_view kind = declared == GlobalDeclaration::kStruct     ? "struct"
                                          : declared == GlobalDeclaration::kFunction ? "function"
                                                                                     : "variable";
            fail(where, quoted(name) + " is std::" + std::string(name) +
                            " here, which using std::" + std::string(name) + " makes visible: a " +
                            std::string(kind) + " of that name would " +
                            (declared == GlobalDeclaration::kStruct ? "be hidden by it"
                                                                    : "clash with it") +
                            "; choose another name");
        }
    }

    // ---- Statements

    void openScope() {
        scopes_.emplace_back();
        // Ids are not used twice, since the counter runs on across functions. The slots main takes
        // over from the namespace pass therefore carry an id that no scope of its body can have.
        scopeIds_.push_back(nextScopeId_++);
        // The first scope of a context holds the parameters and the locals of the outermost block,
        // which is the block g++'s rule in findElidedReturns asks about.
        if (scopes_.size() == 1) {
            outermostScope_ = scopeIds_.back();
        }
    }

    void closeScope() {
        // A pop brings back whatever the name meant outside this block. The order of the names
        // does not matter, as one scope can hold a name only once.
        for (const std::string_view name : scopes_.back()) {
            bindings_[name].pop_back();
        }
        scopes_.pop_back();
        scopeIds_.pop_back();
    }

    void statement(StatementId id) {
        SyntaxStatement& syntax = script_.at(id);
        syntax.function = function_;
        // The checks of expressions raise these flags as they go, so they start from false here;
        // otherwise what an earlier statement did would show in this one.
        sensitive_ = false;
        callsInside_ = false;
        builtinOrder_ = false;
        // returnStatement notes this id, which it cannot tell from the syntax node it is given.
        statement_ = id;
        // A refusal inside ends here, so the next statement of the block is still checked.
        guarded(syntax.where, [&] { statementRules(syntax); });
        syntax.orderSensitive = sensitive_;
        syntax.builtinOrderOpen = builtinOrder_;
        syntax.callsInside = callsInside_;
    }

    void statementRules(const SyntaxStatement& syntax) {
        switch (syntax.form) {
            case StatementForm::kDeclaration:
                declaration(syntax);
                break;
            case StatementForm::kExpression:
                expressionStatement(syntax.expression);
                break;
            case StatementForm::kEmpty:
                break;
            case StatementForm::kBlock:
                openScope();
                // The children go through statement(), which catches their refusals, so the
                // closeScope after the loop is reached.
                for (int i = 0; i < syntax.childCount && !errors_.full(); ++i) {
                    statement(script_.children[rangeIndex(syntax.firstChild, i)]);
                }
                closeScope();
                break;
            case StatementForm::kIf:
                condition(syntax.expression);
                scopedStatement(syntax.body);
                if (syntax.otherwise != StatementId::kNone) {
                    scopedStatement(syntax.otherwise);
                }
                break;
            case StatementForm::kWhile:
            case StatementForm::kDoWhile:
                // The condition of a do loop is checked after its body, as it stands in the text,
                // so refusals come out in the order of the program. The body's scope is closed by
                // then, and the condition cannot name the body's variables, as in C++.
                if (syntax.form == StatementForm::kWhile) {
                    condition(syntax.expression);
                }
                loopBody(syntax.body);
                if (syntax.form == StatementForm::kDoWhile) {
                    condition(syntax.expression);
                }
                break;
            case StatementForm::kFor:
                forLoop(syntax);
                break;
            case StatementForm::kBreak:
            case StatementForm::kContinue:
                if (loops_ == 0) {
                    fail(syntax.where,
                         std::string(syntax.form == StatementForm::kBreak ? "break" : "continue") +
                             " is supported only inside a loop");
                }
                break;
            case StatementForm::kReturn:
                returnStatement(syntax);
                break;
            case StatementForm::kInitialisers:
                constructorInitialisers();
                break;
            case StatementForm::kRangeFor:
                rangeFor(syntax);
                break;
        }
    }

    // A statement that C++ gives a scope of its own, as an if's branch or a
    // loop's body.
    void scopedStatement(StatementId id) {
        // A branch without braces can declare a variable, as in if (c) int n = 1;, and the name
        // must end with the branch.
        openScope();
        statement(id);
        closeScope();
    }

    void loopBody(StatementId id) {
        // A counter and not a flag, as loops nest: break after an inner loop is still inside the
        // outer one.
        ++loops_;
        scopedStatement(id);
        --loops_;
    }

    void forLoop(const SyntaxStatement& syntax) {
        // The first clause gets a scope around the whole loop, so its variable is seen by the
        // condition, the step and the body, and is gone after the loop.
        openScope();
        SyntaxStatement& init = script_.at(syntax.init);
        // The clause is checked by statementRules directly and not by statement(), so the function
        // has to be filled in here.
        init.function = function_;
        statementRules(init);
        // The condition and the step may both be left out, as in for (;;), where there is nothing
        // to check.
        if (syntax.expression != ExpressionId::kNone) {
            condition(syntax.expression);
        }
        if (syntax.step != ExpressionId::kNone) {
            expressionStatement(syntax.step);
        }
        // The body's outermost block: its braces' scope, within the one that
        // every loop's body has.
        const bool block = script_.at(syntax.body).form == StatementForm::kBlock;
        // The depths are written down before the scopes are opened. The first clause is at the
        // present depth; the body's scope adds one, and braces add another, which is where a
        // repeated name would be declared.
        forScopes_.push_back({scopes_.size(), scopes_.size() + (block ? 2U : 1U)});
        loopBody(syntax.body);
        forScopes_.pop_back();
        closeScope();
    }

    void condition(ExpressionId id) {
        value(id);
        requireTruthValue(id, "a condition");
    }

    void requireTruthValue(ExpressionId id, const std::string& role) {
        const Expression& expression = at(id);
        if (!expression.type.isScalar()) {
            fail(expression.where, role + " must be a bool, a number or a character, not " +
                                       describeType(expression));
        }
    }

    std::string describeType(const Expression& expression) const {
        if (expression.type.base == BaseType::kText) {
            return "a text literal";
        }
        if (expression.type.base == BaseType::kVoid) {
            return "nothing (void)";
        }
        if (expression.type.base == BaseType::kNull) {
            return "nullptr";
        }
        return article(typeName(expression.type.object()));
    }

    void returnStatement(const SyntaxStatement& syntax) {
        const Function& function = current();
        const Type& result = function.result;
        // The value is checked before the result's type is looked at, so a mistake inside the
        // expression is reported first. Then a reference binds to an object and a value is copied
        // or moved from the expression.
        if (syntax.expression == ExpressionId::kNone) {
            if (result.base != BaseType::kVoid && function.name != "main") {
                fail(syntax.where,
                     "this function returns " + typeName(result) + ": return needs a value");
            }
            // A return without a value is recorded with no slot, so that findElidedReturns sees
            // all the ways out that give no reference.
            returns_.push_back({statement_, -1, scopeIds_});
            return;
        }
        value(syntax.expression);
        if (result.base == BaseType::kVoid) {
            fail(syntax.where, "a void function returns no value");
        }
        const Expression& returned = at(syntax.expression);
        if (result.isReference) {
            bindReference(result, syntax.expression, "the value returned");
            // A const reference may bind to a temporary, so bindReference lets it pass. For a
            // result that is not enough, as the temporary is gone when the caller reads it.
            if (!returned.lvalue) {
                fail(returned.where,
                     "this returns a reference to a temporary, which dies at the "
                     "end of the return statement");
            }
            return;
        }
        // This runs first because copyInitialise chooses between copy and move by the moved mark
        // that it sets.
        movesOnReturn(syntax.expression, result);
        copyInitialise(result, syntax.expression, "the value returned");
        returns_.push_back({statement_, namedLocal(at(syntax.expression)), scopeIds_});
    }

    // A return of a local or a by-value parameter of the result's class moves
    // from it where the class's move constructor takes it: C++17 chooses the
    // constructor for it as an rvalue first, and takes that choice if it is
    // a move ([class.copy.elision]).
    void movesOnReturn(ExpressionId returned, const Type& result) {
        Expression& expression = at(returned);
        // The slot is read only after the tests for a member and a stream, as such names have
        // none. A reference and a static object are left out, since they outlive the call and may
        // still be used after it.
        if (expression.kind != ExpressionKind::kName || expression.member >= 0 ||
            expression.isStream || !expression.type.isStruct() || !result.isStruct() ||
            expression.type.structure != result.structure ||
            slotTypes_[static_cast<std::size_t>(expression.slot)].isReference ||
            slotStatic_[static_cast<std::size_t>(expression.slot)]) {
            return;
        }
        // The mark is set for trial, so that choose sees an rvalue. If a copy constructor wins, or
        // nothing fits, the last assignment takes it off again and the return is checked as an
        // ordinary copy.
        expression.moved = true;
        const Choice choice = choose(
            script_,
            script_.structs[static_cast<std::size_t>(expression.type.structure)].constructors,
            {returned}, false);
        expression.moved = choice.function >= 0 &&
                           moves(script_.functions[static_cast<std::size_t>(choice.function)]);
    }

    // The slot of a named local object (not a parameter or a reference) that
    // `expression` names, of the function's result type; -1 otherwise.
    int namedLocal(const Expression& expression) const {
        if (expression.kind != ExpressionKind::kName || expression.isStream ||
            expression.member >= 0) {
            return -1;
        }
        const Function& function = script_.functions[static_cast<std::size_t>(function_)];
        // Parameters are excluded here though movesOnReturn accepts them: they can be moved from,
        // but the caller makes them, so their copy cannot be left out.
        for (int i = 0; i < function.parameterCount; ++i) {
            if (parameter(function, i).slot == expression.slot) {
                return -1;
            }
        }
        const Type& type = slotTypes_[static_cast<std::size_t>(expression.slot)];
        // The type must be the result's own. A local that has to be converted makes a second
        // object whatever the compiler does.
        if (slotStatic_[static_cast<std::size_t>(expression.slot)] || type.isReference ||
            type.isArray() || type.base != function.result.base ||
            type.structure != function.result.structure) {
            return -1;
        }
        return expression.slot;
    }

    void declaration(const SyntaxStatement& syntax) {
        // The declarators of one declaration share the type that was written, so looking at the
        // first is enough to find a struct's name that a variable hides.
        const Type& type = script_.declarators[rangeIndex(syntax.firstDeclarator, 0)].type;
        if (type.base == BaseType::kStruct && isVariable(structName(type))) {
            fail(syntax.where, hiddenStruct(structName(type)));
        }
        for (int i = 0; i < syntax.declaratorCount && !errors_.full(); ++i) {
            Declarator& declarator = script_.declarators[rangeIndex(syntax.firstDeclarator, i)];
            // Each declarator is guarded by itself, so in int a = x, b = 1; a refused a does not
            // keep b from being declared.
            guarded(declarator.where, [&] { declare(declarator, syntax); });
        }
    }

    void declare(Declarator& declarator, const SyntaxStatement& syntax) {
        if (namespacePass_ && declarator.staticObject < 0) {
            return;  // refused as it was declared
        }
        if (declarator.type.base == BaseType::kStream) {
            fail(declarator.where,
                 "a std::ostream variable is not supported: a stream is "
                 "taken and given by functions, by reference, std::ostream&");
        }
        if (syntax.isStatic) {
            refuseStaticReference(declarator);
        }
        if (declarator.type.isAuto) {
            // auto takes its own way, as the initialiser has to be checked before the name is
            // declared and not after it.
            autoDeclaration(declarator);
            staticLocal(declarator, syntax);
            return;
        }
        // The extent has to be final before the variable is declared, because newSlot copies the
        // type into slotTypes_. Set later, it would be missing whenever the name is used.
        if (declarator.type.extent < 0) {
            inferExtent(declarator);
        }
        if (declarator.size != ExpressionId::kNone) {
            declarator.type.extent = constantExtent(declarator.size);
        }
        if (namespacePass_) {
            // Declared already, and named by a slot of main's.
            declarator.slot = staticSlot(declarator.staticObject);
        } else {
            declarator.slot = declare(declarator.name, declarator.where, declarator.type);
            staticLocal(declarator, syntax);
        }
        // C++ declares the name before its initialiser, which may not use it.
        initialising_ = declarator.slot;
        try {
            initialiser(declarator);
        } catch (...) {
            initialising_ = -1;
            throw;
        }
        initialising_ = -1;
        // The value can be worked out only now, as constant() reads expressions that have been
        // checked. For a variable that is not const it stays empty.
        slotConstants_[static_cast<std::size_t>(declarator.slot)] = constantValue(declarator);
        declarator.constantInitialised = namespacePass_ && constantInitialised(declarator);
        if (namespacePass_ && slotConstants_[static_cast<std::size_t>(declarator.slot)]) {
            // Kept by object as well as by slot, because slots are numbered anew in the next
            // function.
            staticConstants_.emplace(declarator.staticObject,
                                     slotConstants_[static_cast<std::size_t>(declarator.slot)]);
        }
        // Without this test T x = f(); would count twice, once as the temporary in value() and
        // once as the variable, though C++17 makes one object.
        if (!syntax.isStatic && !initialisedByTemporary(declarator)) {
            holdOnStack(declarator.type, declarator.where, quoted(declarator.name));
        }
    }

    // A static local, declared by `syntax` in a function: an object of static storage.
    void staticLocal(Declarator& declarator, const SyntaxStatement& syntax) {
        if (!syntax.isStatic) {
            return;
        }
        // Both indices come from the place of the element in its vector, so syntax and declarator
        // must be references into script_ itself; a copy would give a meaningless number.
        const auto statement = static_cast<StatementId>(&syntax - script_.statements.data());
        declarator.staticObject = static_cast<int>(script_.statics.size());
        script_.statics.push_back(
            {static_cast<int>(&declarator - script_.declarators.data()), statement, true});
        // newSlot made an ordinary slot, and marking it keeps the object from being treated as a
        // local that a return could move from or elide.
        slotStatic_[static_cast<std::size_t>(declarator.slot)] = true;
        current().statics.emplace_back(declarator.slot, declarator.staticObject);
    }

    // `auto x = value;`, `auto& r = object;`, `const auto& r = value;`,
    // `auto x(value)` or `auto x{value}`: the type deduced from the value as
    // C++ deduces it (the object's type, its const dropped for a copy and
    // kept for a reference), then the declaration checked with it.
    void autoDeclaration(Declarator& declarator) {
        // These tests come before the value is checked, as auto a[3] or a missing initialiser
        // leaves nothing to deduce from.
        if (declarator.type.extent != 0 || declarator.size != ExpressionId::kNone) {
            fail(declarator.where, "an array cannot be declared auto: write its element type");
        }
        if (declarator.initialiser == Initialiser::kNone) {
            fail(declarator.where, "auto needs an initialiser to deduce the type from");
        }
        const ExpressionId source = script_.argument(declarator.firstArgument, 0);
        if (declarator.argumentCount != 1 || at(source).kind == ExpressionKind::kBraces) {
            fail(declarator.where,
                 "auto deduces the type from one value here: auto x = value; (auto x = {...} "
                 "would be a std::initializer_list)");
        }
        // The name is not declared yet, so auto x = x; looks for another x further out and is
        // refused where there is none.
        value(source);
        const Expression& given = at(source);
        if (given.type.isArray() || given.type.base == BaseType::kNull ||
            (!given.type.isScalar() && !given.type.isClass() && !given.type.isText())) {
            fail(given.where, "auto cannot be deduced from " + describeType(given));
        }
        declarator.type = deduced(declarator.type, given.type);
        declarator.slot = declare(declarator.name, declarator.where, declarator.type);
        if (declarator.type.isReference) {
            bindReference(declarator.type, source, "the initialiser");
        } else {
            copyInitialise(declarator.type, source, "the initialiser");
            holdOnStack(declarator.type, declarator.where, quoted(declarator.name));
        }
    }

    // The type `written` with auto (its const and &) deduced from an object
    // of type `from`: a copy drops the object's const, a reference keeps it,
    // and auto&& of an lvalue is an lvalue reference.
    static Type deduced(const Type& written, const Type& from) {
        // A text literal gives const char*, not an array. For const int n, auto x = n; gives int
        // and auto& r = n; gives const int&, as the next lines bring the const back for a
        // reference alone.
        Type type = from.base == BaseType::kText ? textPointer() : from.object();
        type.isReference = written.isReference;
        type.isConst = written.isConst || (written.isReference && from.isConst);
        type.isRvalue = false;
        return type;
    }

    // for (T x : range) body, over an array: x is made from each element in
    // turn (a copy, or a reference to it) and dies at the end of each run.
    void rangeFor(const SyntaxStatement& syntax) {
        openScope();
        // The range is checked before the variable is declared, so in for (int x : x) the second x
        // means an outer one.
        value(syntax.expression);
        const Expression& range = at(syntax.expression);
        if (!range.type.isArray()) {
            fail(range.where,
                 "a range-based for goes over an array in the subset, not " + describeType(range));
        }
        Type element = range.type.element();
        // An array is const if its elements are or if the whole is, and the variable must see
        // either, or a plain reference could change a const array.
        element.isConst = element.isConst || range.type.isConst;
        SyntaxStatement& init = script_.at(syntax.init);
        init.function = function_;
        Declarator& declarator =
            script_.declarators[static_cast<std::size_t>(init.firstDeclarator)];
        if (declarator.type.isAuto) {
            // deduced is given the element as if it were the initialiser, so for (auto& x : a)
            // over const ints gives const int&.
            declarator.type = deduced(declarator.type, element);
        } else {
            requireElementFits(declarator, element);
        }
        if (declarator.type.isArray() || declarator.size != ExpressionId::kNone) {
            fail(declarator.where, "a range-based for's variable is one element, not an array");
        }
        declarator.slot = declare(declarator.name, declarator.where, declarator.type);
        // A reference adds nothing to the stack count here. A copy is counted once, though it is
        // made anew for each element, as one dies before the next is made.
        if (!declarator.type.isReference) {
            holdOnStack(declarator.type, declarator.where, quoted(declarator.name));
        }
        const bool block = script_.at(syntax.body).form == StatementForm::kBlock;
        // The same pair of depths as in forLoop, so the body's outermost block cannot declare the
        // loop's variable again.
        forScopes_.push_back({scopes_.size(), scopes_.size() + (block ? 2U : 1U)});
        loopBody(syntax.body);
        forScopes_.pop_back();
        closeScope();
    }

    // Refuses a range-based for's variable that an element of type `element`
    // cannot initialise as the subset runs it: a reference to another type,
    // a non-const reference to a const element, a copy of another class.
    void requireElementFits(const Declarator& declarator, const Type& element) {
        const Type& type = declarator.type;
        const bool same = type.base == element.base && type.structure == element.structure;
        if (type.isReference) {
            // Even a const reference must match the element's type here, so no temporary is made
            // for it.
            if (!same) {
                fail(declarator.where, article(typeName(type)) + " cannot refer to the range's " +
                                           typeName(element.object()) + " elements");
            }
            if (!type.isConst && element.isConst) {
                fail(declarator.where,
                     "a non-const reference cannot refer to the elements of a const array");
            }
            if (type.isRvalue) {
                fail(declarator.where,
                     "an rvalue reference cannot bind to an array's elements, "
                     "which are lvalues");
            }
            return;
        }
        // Numbers, characters and bools convert into each other as in an assignment. Anything else
        // must be of the same type.
        if (!same && !(type.isArithmetic() && element.isArithmetic())) {
            fail(declarator.where, "the range's elements are " + typeName(element.object()) +
                                       ", which do not initialise " +
                                       article(typeName(type.object())) + " here");
        }
        if (type.isStruct()) {
            // The copy is made once for each element, without an expression in the script to carry
            // it. Whether it can be called is therefore asked here, and its code noted by hand.
            const int copy = classOf(type)->copyConstructor;
            if (copy < 0) {
                fail(declarator.where, std::string(classOf(type)->name) +
                                           " cannot be copied: its copy constructor is deleted");
            }
            requireCallable(script_.functions[static_cast<std::size_t>(copy)], declarator.where);
            noteCode(copy);
        }
    }

    // Whether the declarator is the temporary that initialises it, already
    // counted on the stack (C++17 elides the copy).
    bool initialisedByTemporary(const Declarator& declarator) {
        if (declarator.type.isReference || !declarator.type.isClass() ||
            declarator.argumentCount != 1) {
            // With more than one argument, or none, the object is built from parts, so no single
            // temporary can be the object itself.
            return false;
        }
        const Expression& source = at(script_.argument(declarator.firstArgument, 0));
        // An lvalue is copied into a second object, so both count. A temporary of another class is
        // converted and counts beside the variable.
        return source.kind != ExpressionKind::kBraces && !source.lvalue && source.type.isClass() &&
               source.type.base == declarator.type.base &&
               source.type.structure == declarator.type.structure;
    }

    // The extent that the constant expression `size` gives an array.
    int constantExtent(ExpressionId size) {
        // For const int n = 3; int a[n + 1]; the name gives 3 from slotConstants_, the literal
        // gives 1, and the extent is 4.
        value(size);
        const Expression& expression = at(size);
        if (expression.type.base == BaseType::kChar || expression.type.base == BaseType::kBool ||
            !expression.type.isArithmetic()) {
            fail(expression.where, "an array's size must be a number, not " +
                                       describeType(expression) +
                                       ": C++ would take a character's code or a bool's 0 or 1");
        }
        // An int that is not a constant passes the test of types and stops here: int n = 3; int
        // a[n]; has no value to give, as only const variables keep one.
        const std::optional<std::int64_t> extent = constant(size);
        if (!extent) {
            fail(expression.where,
                 "an array's size must be a constant expression, a number or a const int "
                 "initialised with one: ISO C++ has no arrays of a size known only when it "
                 "runs (g++ and clang take them as an extension)");
        }
        // The range is tested on 64 bits before the cast, so a negative or a very large value
        // cannot turn into a valid extent.
        if (*extent < 1 || *extent > kMaxArrayExtent) {
            fail(expression.where, "an array holds 1 to " + std::to_string(kMaxArrayExtent) +
                                       " elements in the subset, not " + std::to_string(*extent));
        }
        return static_cast<int>(*extent);
    }

    // The value of a const scalar declared with a constant expression, which
    // C++ lets constant expressions use; none for any other variable.
    std::optional<std::int64_t> constantValue(const Declarator& declarator) const {
        return declarator.type.isConst ? constantInitialiser(declarator) : std::nullopt;
    }

    // Whether C++ initialises `declarator`'s object of static storage at
    // namespace scope before any code runs ([basic.start.static]): an object
    // of scalars alone (a scalar, an aggregate or an array of them) whose
    // initialisers, its members' own among them, are constant expressions.
    bool constantInitialised(const Declarator& declarator) const {
        // A scalar without an initialiser counts as constant, since an object of static storage
        // starts as 0.
        if (declarator.type.isScalar()) {
            return declarator.initialiser == Initialiser::kNone ||
                   constantInitialiser(declarator).has_value();
        }
        if (!ofConstants(declarator.type)) {
            return false;
        }
        // The type has passed by now, so its members' own initialisers are constants. What is left
        // is the list written in the declaration, tested through nested braces.
        for (int i = 0; i < declarator.argumentCount; ++i) {
            if (!constantList(script_.argument(declarator.firstArgument, i))) {
                return false;
            }
        }
        return true;
    }

    // Whether an object of `type` holds scalars alone, each given a constant
    // where C++ gives it its member's own initialiser, and no constructor of
    // the program's makes it.
    bool ofConstants(const Type& type) const {
        // The test follows the type down to its scalars. A String ends it with false, having no
        // struct definition, and so does a class that is not an aggregate.
        if (type.isArray()) {
            return ofConstants(type.element());
        }
        if (type.isScalar()) {
            return true;
        }
        const StructDefinition* definition = classOf(type);
        if (definition == nullptr || !definition->aggregate) {
            return false;
        }
        for (int i = 0; i < definition->memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition->firstMember, i)];
            if (!ofConstants(member.type)) {
                return false;
            }
            for (int a = 0; a < member.argumentCount; ++a) {
                if (!constantList(script_.argument(member.firstArgument, a))) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether `id`, a value or a braced list of them, is made of constant expressions.
    bool constantList(ExpressionId id) const {
        const Expression& given = script_.at(id);
        // A list of lists is followed down to its values; an empty list is constant, as it leaves
        // everything at its default.
        if (given.kind != ExpressionKind::kBraces) {
            return constant(id).has_value();
        }
        for (int i = 0; i < given.argumentCount; ++i) {
            if (!constantList(script_.argument(given.firstArgument, i))) {
                return false;
            }
        }
        return true;
    }

    // The value of a scalar's initialiser that is a constant expression, converted to its type.
    std::optional<std::int64_t> constantInitialiser(const Declarator& declarator) const {
        const Type& type = declarator.type;
        // One argument is needed to read a value from. A pair of braces around it is taken off
        // below, so const int n = 3; and const int n{3}; give the same.
        if (type.isReference || !type.isScalar() || declarator.argumentCount != 1) {
            return std::nullopt;
        }
        ExpressionId initialiser = script_.argument(declarator.firstArgument, 0);
        const Expression& given = script_.at(initialiser);
        if (given.kind == ExpressionKind::kBraces) {
            if (given.argumentCount != 1) {
                return std::nullopt;
            }
            initialiser = script_.argument(given.firstArgument, 0);
        }
        const std::optional<std::int64_t> number = constant(initialiser);
        if (!number) {
            return std::nullopt;
        }
        // The value kept is the one the variable holds, not the one written: const bool b = 5;
        // keeps 1, and const unsigned short s = -1; keeps 65535. Code that uses the constant later
        // then sees what the program would.
        switch (type.base) {
            case BaseType::kBool:
                return *number != 0 ? 1 : 0;
            case BaseType::kChar:
                return static_cast<std::int64_t>(static_cast<char>(*number));
            case BaseType::kUnsignedShort:
                return static_cast<std::int64_t>(static_cast<unsigned short>(*number));
            default:
                return number;
        }
    }

    // The value of the (checked) scalar expression `id` where it is a constant
    // expression: literals, const scalars declared with one, and arithmetic
    // on them that neither overflows nor divides by zero.
    std::optional<std::int64_t> constant(ExpressionId id) const {
        const Expression& expression = script_.at(id);
        switch (expression.kind) {
            case ExpressionKind::kNumber:
            case ExpressionKind::kBoolean:
                // The expression must have been checked, as names are followed by slot. Kinds not
                // listed give no value, which a caller treats as known only when it runs.
                return static_cast<std::int64_t>(expression.value);
            case ExpressionKind::kCharacter:
                return static_cast<std::int64_t>(static_cast<char>(expression.value));
            case ExpressionKind::kName:
                // A stream and a member have no slot of a variable, so they are sorted out before
                // the vector is indexed.
                return expression.isStream || expression.member >= 0
                           ? std::nullopt
                           : slotConstants_[static_cast<std::size_t>(expression.slot)];
            case ExpressionKind::kUnary:
                return constantUnary(expression);
            case ExpressionKind::kBinary:
                return constantArithmetic(expression);
            default:
                return std::nullopt;
        }
    }

    std::optional<std::int64_t> constantUnary(const Expression& expression) const {
        const std::optional<std::int64_t> operand = constant(expression.first);
        if (!operand) {
            return std::nullopt;
        }
        switch (expression.operation) {
            case Operator::kPlus:
                return operand;
            case Operator::kMinus:
                return -*operand;
            default:
                return std::nullopt;
        }
    }

    std::optional<std::int64_t> constantArithmetic(const Expression& expression) const {
        const std::optional<std::int64_t> a = constant(expression.first);
        const std::optional<std::int64_t> b = constant(expression.second);
        // The type was set by binary() and is bool for the comparisons, which are not evaluated
        // here and give no value.
        if (!a || !b || expression.type.base != BaseType::kInt) {
            return std::nullopt;
        }
        std::int64_t result = 0;
        switch (expression.operation) {
            case Operator::kPlus:
                result = *a + *b;
                break;
            case Operator::kMinus:
                result = *a - *b;
                break;
            case Operator::kTimes:
                result = *a * *b;
                break;
            case Operator::kDivide:
            case Operator::kRemainder:
                // Tested before dividing, or the checker itself would divide by zero. The
                // program's expression then counts as no constant.
                if (*b == 0) {
                    return std::nullopt;
                }
                result = expression.operation == Operator::kDivide ? *a / *b : *a % *b;
                break;
            default:
                return std::nullopt;
        }
        // The sum is made in 64 bits so that leaving the range of an int can be seen. 2147483647 +
        // 1 gives 2147483648 here and is no constant, and so is -2147483648 / -1, which has the
        // same value.
        const bool fits = result >= -static_cast<std::int64_t>(kLargestInt) - 1 &&
                          result <= static_cast<std::int64_t>(kLargestInt);
        return fits ? std::optional<std::int64_t>(result) : std::nullopt;
    }

    void inferExtent(Declarator& declarator) {
        // Only T a[] = {...} has a count to take. The test of argumentCount stands before the
        // access, so the first argument exists when it is read.
        if (declarator.initialiser != Initialiser::kEquals || declarator.argumentCount != 1 ||
            at(script_.argument(declarator.firstArgument, 0)).kind != ExpressionKind::kBraces) {
            fail(declarator.where,
                 "an array declared with [] needs a braced list of "
                 "initialisers: T a[] = {...};");
        }
        const Expression& list = at(script_.argument(declarator.firstArgument, 0));
        if (list.argumentCount == 0) {
            fail(declarator.where, "an array cannot be empty");
        }
        // The number of items at the top level is the extent, so for int a[] = {1, 2, 3}; it
        // becomes 3 before the variable is declared.
        declarator.type.extent = list.argumentCount;
    }

    void initialiser(Declarator& declarator) {
        const Type& type = declarator.type;
        const int count = declarator.argumentCount;
        const auto argument = [&](int i) { return script_.argument(declarator.firstArgument, i); };
        // A reference is bound and not constructed, so it is dealt with before the forms of
        // initialiser, which then concern objects alone.
        if (type.isReference) {
            if (declarator.initialiser == Initialiser::kNone) {
                fail(declarator.where, "a reference must be initialised: " + typeName(type) + " " +
                                           std::string(declarator.name) + " = ...;");
            }
            if (count != 1 || at(argument(0)).kind == ExpressionKind::kBraces) {
                fail(declarator.where, "a reference is initialised with one object");
            }
            value(argument(0));
            bindReference(type, argument(0), "the initialiser");
            return;
        }
        switch (declarator.initialiser) {
            case Initialiser::kNone:
                // Without an initialiser a constructor is looked for if the class is made by
                // constructors, or if it is an aggregate whose default construction is not flat,
                // for instance because a member has a value of its own. The rest need no code.
                if (constructed(type.element()) || (type.base == BaseType::kStruct &&
                                                    (classOf(type)->flat & kSpecialDefault) == 0)) {
                    declarator.constructor =
                        construct(type.element(), 0, 0, false, false, declarator.where);
                    // If the program wrote the constructor, it is taken to set the values. If C++
                    // did, a const object may be left with scalars that have none.
                    if (!userProvided(
                            script_.functions[static_cast<std::size_t>(declarator.constructor)])) {
                        refuseConstWithoutValue(declarator);
                    }
                    return;
                }
                refuseConstWithoutValue(declarator);
                return;
            case Initialiser::kEquals:
                // Braces after = are taken apart by the type they initialise, so the list itself
                // is not passed to value(), which refuses it.
                if (at(argument(0)).kind == ExpressionKind::kBraces) {
                    listInitialise(type, argument(0));
                    return;
                }
                value(argument(0));
                copyInitialise(type, argument(0), "the initialiser after =");
                return;
            case Initialiser::kParentheses:
            case Initialiser::kBraces:
                directInitialise(declarator, count, argument);
                return;
        }
    }

    // Default-initialised, a const scalar, or one in a struct or an array,
    // would have no value, which C++ rejects: only a String has a
    // constructor to give it one.
    void refuseConstWithoutValue(const Declarator& declarator) const {
        const Type& type = declarator.type;
        // The first test deals with const scalars and arrays of them, the second with scalars
        // inside a struct. A const String passes both.
        if (type.isConst && type.base != BaseType::kString && type.base != BaseType::kStruct) {
            fail(declarator.where, "a " + typeName(type.object()) + " must be initialised");
        }
        if (const Member* member = constMemberWithoutValue(type, type.isConst)) {
            fail(declarator.where, "a " + typeName(type.object()) + " must be initialised: its " +
                                       "member " + quoted(member->name) +
                                       " would be a const scalar without a value");
        }
    }

    // The member of the struct `type` (or of one it holds) that is a scalar,
    // const or within a const object (`isConst`), or nullptr. Found once for
    // each struct, as a struct holding two of the one before, 40 deep, holds
    // 2^40 members.
    const Member* constMemberWithoutValue(const Type& type, bool isConst) const {
        if (type.base != BaseType::kStruct) {
            return nullptr;
        }
        // A struct has two answers, one when it is in a const object and one when it is not, so
        // the key has room for both: struct 3 uses 6 and 7.
        const std::size_t key = static_cast<std::size_t>(type.structure) * 2 + (isConst ? 1 : 0);
        const auto found = constMembers_.find(key);
        if (found != constMembers_.end()) {
            return found->second;
        }
        const Member* const member = firstConstMember(type, isConst);
        // Storing a nullptr is useful too, as it marks the struct as looked at. The pointers stay
        // valid because nothing in the checker adds to the script's members.
        constMembers_.emplace(key, member);
        return member;
    }

    const Member* firstConstMember(const Type& type, bool isConst) const {
        const StructDefinition& definition =
            script_.structs[static_cast<std::size_t>(type.structure)];
        for (int i = 0; i < definition.memberCount; ++i) {
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            // The const of the whole object reaches its members, and those below them, through the
            // argument of the recursive call.
            const bool constant = isConst || member.type.isConst;
            if (member.initialiser != Initialiser::kNone) {
                continue;  // it has a value of its own
            }
            if (member.type.base == BaseType::kStruct) {
                const int made = classOf(member.type)->defaultConstructor;
                // The class's own constructor is trusted to set the members, so the search does
                // not go into it.
                if (made >= 0 && userProvided(script_.functions[static_cast<std::size_t>(made)])) {
                    continue;  // its constructor gives it its values
                }
                if (const Member* inner = constMemberWithoutValue(member.type, constant)) {
                    return inner;
                }
            } else if (constant && member.type.base != BaseType::kString) {
                return &member;
            }
        }
        return nullptr;
    }

    template <typename ArgumentAt>
    void directInitialise(Declarator& declarator, int count, ArgumentAt argument) {
        const Type& type = declarator.type;
        const bool braces = declarator.initialiser == Initialiser::kBraces;
        if (type.isString()) {
            // Braces cannot be read as a function's parameters, so only String a(...) can be taken
            // for a declaration.
            if (!braces) {
                refuseFunctionDeclaration(declarator);
            }
            stringConstruction(declarator.firstArgument, count, braces, declarator.where);
            return;
        }
        // The constructors come before the braces of aggregates. The struct that gets past this
        // point is an aggregate, or one made by listing its members.
        if (type.isStruct() && constructed(type)) {
            declarator.constructor =
                construct(type, declarator.firstArgument, count, braces, false, declarator.where);
            return;
        }
        if (type.isArray() || type.isStruct()) {
            if (!braces) {
                // P p(q); copies q. This is the one use of parentheses for an aggregate here, as
                // C++17 does not let them list members.
                if (count == 1 && type.isStruct()) {
                    value(argument(0));
                    copyInitialise(type, argument(0), "the initialiser");
                    return;
                }
                fail(declarator.where, type.isArray()
                                           ? "an array is initialised with a braced list: "
                                             "T a[N] = {...};"
                                           : "a struct is initialised with a braced list, or "
                                             "from another of its type");
            }
            aggregate(type, declarator.firstArgument, count, declarator.where);
            return;
        }
        // The order matters: empty braces are allowed and give 0, while empty parentheses fall
        // into the refusal below.
        if (braces && count == 0) {
            return;  // `T a{};`: a scalar initialised to 0
        }
        if (count != 1) {
            fail(declarator.where, "a scalar is initialised with one value");
        }
        value(argument(0));
        scalarInitialise(type, argument(0), braces, "the initialiser");
    }

    // `String a(String(b));` and `String a(String());` declare functions.
    void refuseFunctionDeclaration(const Declarator& declarator) {
        if (declarator.argumentCount != 1) {
            return;
        }
        const Expression& argument = at(script_.argument(declarator.firstArgument, 0));
        // String(b) in this place reads as a parameter named b, and String() as a parameter that
        // is a function. An argument in braces, or one that is not a plain name, cannot be read
        // so.
        const bool declaresFunction =
            argument.kind == ExpressionKind::kConstruct && !argument.braces &&
            (argument.argumentCount == 0 ||
             (argument.argumentCount == 1 &&
              at(script_.argument(argument.firstArgument, 0)).kind == ExpressionKind::kName));
        if (declaresFunction) {
            fail(declarator.where,
                 "this declares a function (C++'s most vexing parse), not a String: write String " +
                     std::string(declarator.name) + "{String(...)} or String " +
                     std::string(declarator.name) + " = String(...)");
        }
    }

    // A struct or an array from a braced list, `{...}` (already taken apart).
    void aggregate(const Type& type, int firstArgument, int count, Location where) {
        if (type.isArray()) {
            // Fewer values than elements are allowed. For int a[3] = {1}; one value is checked and
            // the other two are value-initialised, which requireValue looks at for classes.
            if (count > type.extent) {
                fail(where,
                     "too many initialisers: the array holds " + std::to_string(type.extent));
            }
            for (int i = 0; i < count; ++i) {
                member(type.element(), script_.argument(firstArgument, i));
            }
            if (count < type.extent) {
                requireValue(type.element(), where,
                             "its elements from " + std::to_string(count + 1));
            }
            return;
        }
        const StructDefinition& definition =
            script_.structs[static_cast<std::size_t>(type.structure)];
        if (count > definition.memberCount) {
            fail(where, "too many initialisers: " + std::string(definition.name) + " has " +
                            std::to_string(definition.memberCount) + " members");
        }
        for (int i = 0; i < count; ++i) {
            Type memberType = script_.members[rangeIndex(definition.firstMember, i)].type;
            // The members of a const object are const too, and the copy of the type carries that
            // into the check of each initialiser.
            memberType.isConst = memberType.isConst || type.isConst;
            const ExpressionId initialiser = script_.argument(firstArgument, i);
            // With a single value it is not yet clear whether it is a copy of the whole or the
            // first member, and the value's type decides. It has been checked by then, so
            // braceInitialise is used here and not member(), which would check it a second time.
            if (count == 1 && at(initialiser).kind != ExpressionKind::kBraces) {
                // `P p{q};` with q a P copies q, as C++ has it, rather than its members.
                value(initialiser);
                const Type& given = at(initialiser).type;
                if (given.isStruct() && given.structure == type.structure) {
                    copyInitialise(type.object(), initialiser, "this initialiser");
                    return;
                }
                braceInitialise(memberType, initialiser);
                break;
            }
            member(memberType, initialiser);
        }
        // Members after the last value use their own initialiser if they have one. The others must
        // be able to be made without a value.
        for (int i = count; i < definition.memberCount; ++i) {
            const Member& omitted = script_.members[rangeIndex(definition.firstMember, i)];
            if (omitted.initialiser == Initialiser::kNone) {
                requireValue(omitted.type.element(), where, "its member " + quoted(omitted.name));
            }
        }
    }

    // Refuses the parts `what` of an aggregate that its braces leave out, of
    // `type`, where C++ cannot value-initialise them: a class without a
    // usable default constructor.
    void requireValue(const Type& type, Location where, const std::string& what) const {
        const StructDefinition* inner = classOf(type);
        // A scalar or a String can be left out without more ado, as 0 or the empty text.
        if (inner == nullptr) {
            return;
        }
        if (inner->defaultConstructor < 0) {
            fail(where, "these braces leave out " + what + ", and " + std::string(inner->name) +
                            " has no default constructor to make " +
                            (what.rfind("its elements", 0) == 0 ? "them" : "it"));
        }
        requireCallable(script_.functions[static_cast<std::size_t>(inner->defaultConstructor)],
                        where);
    }

    // One initialiser of an aggregate: a braced list for a member that is an
    // aggregate itself, or a value copied into it.
    void member(const Type& type, ExpressionId id) {
        const Expression& expression = at(id);
        // A nested list is passed on with the member's type, which is how {{1, 2}, 3} fills a
        // struct within a struct.
        if (expression.kind == ExpressionKind::kBraces) {
            listInitialise(type, id);
            return;
        }
        value(id);
        braceInitialise(type, id);
    }

    // One value (checked) in a braced list initialises an object of `type`:
    // a scalar may not be narrowed.
    void braceInitialise(const Type& type, ExpressionId id) {
        if (type.isScalar()) {
            scalarInitialise(type, id, true, "this initialiser");
            return;
        }
        copyInitialise(type, id, "this initialiser");
    }

    void listInitialise(const Type& type, ExpressionId id) {
        Expression& list = at(id);
        // The list has no type of its own; it takes that of the object it initialises, so later
        // steps know what the braces stand for.
        list.type = type;
        if (type.isStruct() && constructed(type)) {
            const int firstArgument = list.firstArgument;
            const int count = list.argumentCount;
            const Location where = list.where;
            // copyList is true, as this is the form with = or a list nested in another, where an
            // explicit constructor may not be used. The result is stored in the list's own
            // expression, as no declarator is at hand for nested lists.
            const int chosen = construct(type, firstArgument, count, true, true, where);
            at(id).function = chosen;
            return;
        }
        if (type.isArray() || type.isStruct()) {
            aggregate(type, list.firstArgument, list.argumentCount, list.where);
            return;
        }
        if (type.isString()) {
            stringListInitialise(list);
            return;
        }
        if (list.argumentCount > 1) {
            fail(list.where, "a scalar is initialised with one value");
        }
        // No value in the braces means 0, which needs no check. One value is held to the rule
        // against narrowing.
        if (list.argumentCount == 1) {
            const ExpressionId inner = script_.argument(list.firstArgument, 0);
            value(inner);
            scalarInitialise(type, inner, true, "the initialiser");
        }
    }

    // `String a = {...}`: copy-list-initialisation, which may not choose the
    // explicit length constructor.
    void stringListInitialise(const Expression& list) {
        if (list.argumentCount == 0) {
            return;
        }
        if (list.argumentCount > 1) {
            // Two or more values are handed to the check for String(...), which refuses them with
            // the list of constructors String has.
            stringConstruction(list.firstArgument, list.argumentCount, true,
                               list.where);  // refuses
        }
        const ExpressionId inner = script_.argument(list.firstArgument, 0);
        if (at(inner).kind == ExpressionKind::kBraces) {
            fail(at(inner).where, "a braced list inside a String's braced list is not supported");
        }
        value(inner);
        const Expression& given = at(inner);
        // The literal 0 is singled out before the scalars, as C++ finds two constructors for it
        // and not only an explicit one.
        if (given.kind == ExpressionKind::kNumber && given.value == 0) {
            fail(given.where,
                 "String a = {0} is ambiguous in C++: 0 is both a length and a null pointer");
        }
        if (given.type.isScalar()) {
            fail(given.where,
                 "a number or a character in String a = {...} would choose the explicit length "
                 "constructor, which C++ refuses in copy-list-initialisation: write String a{n} "
                 "or String a(n)");
        }
        requireString(inner, "the initialiser in braces");
    }

    // Binds a reference of `type` to the expression `id` (checked).
    void bindReference(const Type& type, ExpressionId id, const std::string& role) {
        // There are three cases. An rvalue reference wants a temporary or a moved object, a plain
        // reference wants a named object of exactly its type, and a const reference takes either
        // and also what converts to its type.
        const Expression& source = at(id);
        const Type target = type.object();
        const bool sameObject = source.type.base == target.base &&
                                source.type.structure == target.structure &&
                                source.type.extent == target.extent;
        if (type.isRvalue) {
            // A name given through std::move has lvalue off; a local in a return can be a name
            // with moved set, and the mark lets it through.
            if (source.lvalue && !source.moved) {
                fail(source.where, article(typeName(type)) +
                                       " binds only to an rvalue, a temporary or std::move(...), "
                                       "not to a named object (" +
                                       role + ")");
            }
            if (sameObject && source.type.isConst && !target.isConst) {
                fail(source.where, article(typeName(type)) + " cannot bind to a const object");
            }
            if (!sameObject) {
                // The types differ, so the reference binds to a new temporary made from the
                // source, and the source must be able to initialise one.
                copyInitialise(target, id, role);
            }
            return;
        }
        if (!type.isConst) {
            // The type comes first, so that a conversion that would need a temporary is explained
            // by the types and not by the value category.
            if (!sameObject) {
                fail(source.where, article(typeName(type)) + " binds only to " +
                                       article(typeName(target)) + " (" + role + " is " +
                                       describeType(source) + ")");
            }
            if (source.moved && source.kind != ExpressionKind::kName) {
                fail(source.where,
                     "a non-const reference cannot bind to what std::move gives, an "
                     "rvalue: take " +
                         typeName(target) + "&&, or leave std::move out");
            }
            if (!source.lvalue) {
                fail(source.where, "a non-const reference cannot bind to a temporary: bind the " +
                                       typeName(type) + " to a named object, or make it const");
            }
            if (source.type.isConst) {
                fail(source.where, "a non-const reference cannot bind to a const object");
            }
            return;
        }
        // No copy is made and no constructor is asked for. For const String& r = "x"; this is
        // false, and the text is checked as the initialiser of a temporary String.
        if (sameObject) {
            return;
        }
        if (target.isArray()) {
            Type array = target;
            array.isConst = false;
            fail(source.where, article(typeName(type)) + " binds only to " +
                                   article(typeName(array)) + " (" + role + " is " +
                                   describeType(source) + ")");
        }
        copyInitialise(target, id, role);
    }

    // Checks that `id` (checked) copy-initialises an object of `type`.
    void copyInitialise(const Type& type, ExpressionId id, const std::string& role) {
        const Expression& source = at(id);
        if (type.isString()) {
            requireString(id, role);
            return;
        }
        if (type.isScalar()) {
            scalarInitialise(type, id, false, role);
            return;
        }
        if (type.isStruct()) {
            if (source.type.isStruct() && source.type.structure == type.structure) {
                // A temporary of the same class is the new object itself under C++17, so no
                // constructor is chosen for it. A named object, a member of a temporary and a
                // moved object are sources that a constructor has to copy or move from.
                if (source.lvalue || source.xvalue || source.moved) {
                    at(id).converter = copyOrMove(classOf(type)->constructors, id);
                }
                return;
            }
            // Another class or a scalar can only arrive through a constructor that takes it. The
            // ambiguous case is reported before the single choice is used.
            const Conversion conversion = convert(script_, type.object(), id);
            if (conversion.rank == Rank::kUserDefined && conversion.ambiguous) {
                fail(source.where, "the conversion of " + describeType(source) + " to " +
                                       typeName(type.object()) + " (" + role +
                                       ") is ambiguous: more than one of its constructors fits");
            }
            if (conversion.rank == Rank::kUserDefined) {
                converting(conversion.converter, id, role);
                return;
            }
            // This throws with a better reason if a constructor nearly fits; if it returns, the
            // general message follows.
            refuseNearConversion(type, id, role);
            fail(source.where, role + " must be " + article(typeName(type.object())) + ", not " +
                                   describeType(source) +
                                   (constructed(type) ? ", nor converts to one through a "
                                                        "constructor that is not explicit"
                                                      : ""));
        }
        if (type.isArray()) {
            fail(source.where,
                 "arrays cannot be copied: C++ copies an array only as a "
                 "struct's member");
        }
        fail(source.where, role + " cannot initialise a " + typeName(type));
    }

    // Whether objects of the class `type` are made by its constructors, not
    // as an aggregate, whose braces give its members their values.
    bool constructed(const Type& type) const {
        const StructDefinition* definition = classOf(type);
        // An array gives false, as its elements are initialised one by one and not by a
        // constructor for the whole.
        return definition != nullptr && type.extent == 0 && !definition->aggregate;
    }

    // The constructor of the class `type` that initialises one from the
    // `count` arguments at `firstArgument` (each checked here), in braces
    // or parentheses, by copy-list-initialisation (`copyList`, which may
    // not choose an explicit one) or direct; -1 for a prvalue of the class,
    // which is the object itself (C++17).
    int construct(const Type& type, int firstArgument, int count, bool braces, bool copyList,
                  Location where) {
        const StructDefinition& definition = *classOf(type);
        std::vector<ExpressionId> arguments;
        for (int i = 0; i < count; ++i) {
            const ExpressionId argument = script_.argument(firstArgument, i);
            if (at(argument).kind == ExpressionKind::kBraces) {
                fail(at(argument).where,
                     "a braced list as a constructor's argument is not supported: name the "
                     "type, " +
                         std::string(definition.name) + "(T(...))");
            }
            // All arguments are checked before a constructor is chosen, as their types and value
            // categories decide the choice.
            value(argument);
            arguments.push_back(argument);
        }
        // A value of the same class that is neither named, nor moved, nor part of a temporary
        // needs no constructor: in T x{T(1)}; only T(1) constructs something.
        if (count == 1 && at(arguments[0]).type.isStruct() &&
            at(arguments[0]).type.structure == type.structure && !at(arguments[0]).lvalue &&
            !at(arguments[0]).xvalue && !at(arguments[0]).moved) {
            return -1;
        }
        const Choice choice = choose(script_, definition.constructors, arguments, false);
        if (choice.function < 0) {
            refuseNoConstructor(definition, choice, arguments, where);
        }
        const Function& chosen = script_.functions[static_cast<std::size_t>(choice.function)];
        requireCallable(chosen, where);
        // This is tested after the choice and not by leaving explicit constructors out of it. In
        // copy-list-initialisation C++ chooses among all of them and refuses if an explicit one
        // wins, even where another would have fitted.
        if (copyList && chosen.isExplicit) {
            fail(where, signatureOf(chosen) +
                            " is explicit, which copy-list-initialisation (= {...}) cannot use: "
                            "write " +
                            std::string(definition.name) + " x{...}");
        }
        int writingArguments = 0;
        for (int i = 0; i < count; ++i) {
            const Type& parameterType = parameter(chosen, i).type;
            const Expression& given = at(arguments[static_cast<std::size_t>(i)]);
            const bool copies = !parameterType.isReference && parameterType.isClass() &&
                                (given.lvalue || given.xvalue);
            // A text makes a String only for a parameter of a class.
            const bool converts = given.type.isText() && !parameterType.isScalar();
            // An argument counts once if passing it leaves lines in the trace, because it writes
            // them itself, is copied or is turned into a String. With two or more of these the
            // trace shows in which order they were evaluated.
            writingArguments += given.writes || copies || converts ? 1 : 0;
            const std::string role =
                "argument " + std::to_string(i + 1) + " of " + signatureOf(chosen);
            if (choice.conversions[static_cast<std::size_t>(i)].textToBool) {
                fail(at(arguments[static_cast<std::size_t>(i)]).where,
                     "C++ chooses " + signatureOf(chosen) +
                         " for this text, converting its pointer to bool, which is not "
                         "supported: name the String, String(\"...\")");
            }
            // The choice says which constructor fits best; these checks then apply the rules for
            // its parameter, such as narrowing in braces, which the choice does not refuse.
            if (parameterType.isReference) {
                bindReference(parameterType, arguments[static_cast<std::size_t>(i)], role);
            } else if (parameterType.isScalar()) {
                scalarInitialise(parameterType, arguments[static_cast<std::size_t>(i)], braces,
                                 role);
            } else {
                copyInitialise(parameterType, arguments[static_cast<std::size_t>(i)], role);
            }
        }
        // In parentheses, as a call's, the arguments' order is the compiler's.
        sensitive_ = sensitive_ || (!braces && writingArguments > 1);
        noteCode(choice.function);
        return choice.function;
    }

    // Refuses a construction no constructor is chosen for: none fits, or
    // several fit equally well.
    [[noreturn]] void refuseNoConstructor(const StructDefinition& definition, const Choice& choice,
                                          const std::vector<ExpressionId>& arguments,
                                          Location where) const {
        std::string given = "(";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const Type& type = script_.at(arguments[i]).type;
            given += (i > 0 ? ", " : "") +
                     (type.base == BaseType::kText ? "a text literal" : typeName(type.object()));
        }
        given += ")";
        const auto list = [&](const std::vector<int>& functions) {
            std::string listed;
            for (std::size_t i = 0; i < functions.size(); ++i) {
                listed += (i == 0                      ? ""
                           : i + 1 == functions.size() ? " and "
                                                       : ", ") +
                          signatureOf(script_.functions[static_cast<std::size_t>(functions[i])]);
            }
            return listed;
        };
        if (choice.ambiguous) {
            fail(where, "the construction of " + article(std::string(definition.name)) + " from " +
                            given + " is ambiguous: " + list(choice.best) + " fit it equally well");
        }
        // If all constructors are implicit, the likely surprise is that the class is no aggregate.
        // That is explained, where otherwise the constructors are simply listed.
        bool declaredByCxx = true;
        for (const int constructor : definition.constructors) {
            declaredByCxx =
                declaredByCxx && script_.functions[static_cast<std::size_t>(constructor)].implicit;
        }
        const std::string name(definition.name);
        if (declaredByCxx) {
            fail(where, name +
                            " has private or protected members, so it is no aggregate, whose "
                            "braces would give them values, and it has only the "
                            "constructors C++ declares, " +
                            list(definition.constructors) + ": none takes " + given);
        }
        fail(where, name + " has no constructor taking " + given + ": it has " +
                        list(definition.constructors));
    }

    // Refuses a call of the member `function` that is deleted, or private
    // where only its class may call it.
    void requireCallable(const Function& function, Location where) const {
        // The function must be an element of script_.functions, as its index is worked out from
        // its address to find the reason. An explicit = delete has no stored reason and is
        // reported as such.
        if (function.definedAs == Definition::kDeleted) {
            const auto reason =
                deletedBecause_.find(static_cast<int>(&function - script_.functions.data()));
            fail(where, signatureOf(function) + " is deleted" +
                            (reason != deletedBecause_.end()
                                 ? ": C++ deletes it, as " + reason->second
                                 : std::string(function.implicit ? "" : " (= delete)")));
        }
        // A member function of the class, and an initialiser checked with that class, may call its
        // private functions. class_ is -1 outside classes and so differs from any owner.
        if (function.access != MemberAccess::kPublic && class_ != function.owner) {
            fail(where,
                 signatureOf(function) + " is private: only " +
                     std::string(script_.structs[static_cast<std::size_t>(function.owner)].name) +
                     "'s own member functions may call it");
        }
    }

    // Notes that the statement being checked runs the program's own code if
    // the special member `function` (a declaration) does, at some level.
    void noteCode(int function) {
        const Function& declaration = script_.functions[static_cast<std::size_t>(function)];
        const StructDefinition& owner =
            script_.structs[static_cast<std::size_t>(declaration.owner)];
        const int defining = declaration.definition;
        // The function's own body is one way to run the program's code; the other is that
        // something inside the class does, which runsCode tells. That is looked at as a whole and
        // not by the kind of special member.
        const bool written =
            defining >= 0 &&
            script_.functions[static_cast<std::size_t>(defining)].body != StatementId::kNone;
        callsInside_ = callsInside_ || written || owner.runsCode != 0;
    }

    // The copy or move among `candidates` (a class's constructors or
    // assignments) that C++ chooses to take an object from `source`, an
    // object of the class, as its value category says; refused where it
    // cannot be called.
    int copyOrMove(const std::vector<int>& candidates, ExpressionId source) {
        // The source's moved mark and lvalue flag tell choose whether an rvalue is at hand, so a
        // move is preferred for a moved object and a copy is taken where there is no move.
        const Choice choice = choose(script_, candidates, {source}, false);
        if (choice.function < 0) {
            fail(at(source).where,
                 choice.ambiguous
                     ? "the copy of " + describeType(at(source)) + " is ambiguous"
                     : describeType(at(source)) + " cannot be copied or moved from here");
        }
        requireCallable(script_.functions[static_cast<std::size_t>(choice.function)],
                        at(source).where);
        noteCode(choice.function);
        return choice.function;
    }

    // Refuses, saying why, a conversion of `id` (checked) to the class `type`
    // that one of its constructors would make but for C++'s rules: it is
    // explicit, or it would need the argument converted by a constructor first.
    void refuseNearConversion(const Type& type, ExpressionId id, const std::string& role) const {
        const Expression& source = script_.at(id);
        const StructDefinition& definition = *classOf(type);
        const std::string name(definition.name);
        for (const int constructor : definition.constructors) {
            const Function& function = script_.functions[static_cast<std::size_t>(constructor)];
            // Copies are passed over, as they take an object of the class itself, and constructors
            // with more parameters cannot convert a single value.
            if (function.parameterCount != 1 || copies(function)) {
                continue;
            }
            const Type& parameterType = parameter(function, 0).type;
            // If nothing in this loop throws, no constructor came near, and the caller gives the
            // general refusal.
            if (function.isExplicit &&
                convert(script_, parameterType, id, true).rank != Rank::kNone) {
                std::string message = role + " must be " + article(name) + ": ";
                message += signatureOf(function);
                message +=
                    " would make one from it, but it is explicit, which only "
                    "direct-initialisation may use: ";
                message += name;
                message += " x(...) or ";
                message += name;
                message += " x{...}";
                fail(source.where, message);
            }
            if (!function.isExplicit &&
                convert(script_, parameterType, id, true).rank == Rank::kUserDefined) {
                Type made = parameterType.object();
                made.isConst = false;
                fail(source.where,
                     role + " must be " + article(name) + ": " + signatureOf(function) +
                         " would make one only from " + describeType(source) +
                         " converted first, and C++ makes at most one conversion by a "
                         "constructor here: convert it yourself, " +
                         typeName(made) + "(...)");
            }
        }
    }

    // The argument `id` (checked) converted to a class's object by its
    // constructor `converter`, as `role`.
    void converting(int converter, ExpressionId id, const std::string& role) {
        const Function& function = script_.functions[static_cast<std::size_t>(converter)];
        requireCallable(function, at(id).where);
        const Type& type = parameter(function, 0).type;
        // The constructor's parameter is initialised from the value under the same rules as an
        // argument of a call.
        if (type.isReference) {
            bindReference(type, id, role);
        } else if (type.isScalar()) {
            scalarInitialise(type, id, false, role);
        } else {
            copyInitialise(type, id, role);
        }
        // The converter is noted in the argument's own expression, which is how the run learns
        // that the value is turned into an object before it is used.
        at(id).converter = converter;
        noteCode(converter);
    }

    void scalarInitialise(const Type& type, ExpressionId id, bool braces, const std::string& role) {
        const Expression& source = at(id);
        // Pointers are taken out first, in both directions, so what follows deals with numbers,
        // characters and bools.
        if (type.isPointer()) {
            pointerInitialise(type, source, role);
            return;
        }
        if (source.type.isPointer() || source.type.base == BaseType::kNull) {
            fail(source.where, "a pointer does not convert to " + article(typeName(type.object())) +
                                   " in the subset (" + role + "): compare it, p != nullptr");
        }
        if (!source.type.isScalar()) {
            fail(source.where, role + " must be a number, a character or a bool for " +
                                   article(typeName(type.object())) + ", not " +
                                   describeType(source));
        }
        // A literal is judged by its value and returns here, so char c{65}; passes though int to
        // char is narrowing in general.
        if (source.kind == ExpressionKind::kNumber) {
            requireLiteralFits(type, source);
            if (braces) {
                requireLiteralKeepsValue(type.base, source);
            }
            return;
        }
        // A constant that fits is no narrowing: with const int n = 5; the initialiser char c{n};
        // is accepted, while a plain int n is refused whatever it holds.
        if (braces && narrows(source.type, type) && !constantFits(type.base, id)) {
            fail(source.where, "narrowing conversion of " +
                                   article(typeName(source.type.object())) + " to " +
                                   typeName(type.object()) + " inside braces");
        }
    }

    // Checks that `source` initialises a pointer of `type` (a const char*):
    // a text, another const char* or nullptr.
    void pointerInitialise(const Type& type, const Expression& source,
                           const std::string& role) const {
        // The address of a member, or this, may be compared but not stored, so it is refused
        // before its type is looked at.
        if (source.addressOnly) {
            fail(source.where,
                 "this, or the address of a member or of what a reference refers "
                 "to, is only compared: the run does not follow it (" +
                     role + ")");
        }
        if (source.type.base == BaseType::kNull ||
            (source.type.base == BaseType::kText && type.pointee == BaseType::kChar &&
             type.pointeeConst)) {
            return;
        }
        // Adding const is allowed and taking it away is not: int* goes into const int*, and the
        // reverse is refused.
        if (source.type.isPointer() && source.type.pointee == type.pointee &&
            source.type.structure == type.structure) {
            if (source.type.pointeeConst && !type.pointeeConst) {
                Type pointed = source.type.pointed();
                pointed.isConst = false;
                fail(source.where, role + " points to a const " + typeName(pointed) + ": " +
                                       typeName(type) + " would let it be changed");
            }
            return;
        }
        // C++ takes 0 as a null pointer. It gets its own message, so that the advice is to write
        // nullptr.
        if (source.kind == ExpressionKind::kNumber && source.value == 0) {
            fail(source.where, "the subset writes a null pointer as nullptr (" + role + ")");
        }
        fail(source.where, role + " must be a text, " + article(typeName(type.object())) +
                               " or nullptr, not " + describeType(source));
    }

    // The type of a text's pointer: const char*.
    static Type textPointer() {
        Type type;
        type.base = BaseType::kPointer;
        type.pointee = BaseType::kChar;
        type.pointeeConst = true;
        return type;
    }

    static bool narrows(const Type& from, const Type& to) {
        const auto rank = [](BaseType base) {
            switch (base) {
                case BaseType::kBool:
                    return 0;
                case BaseType::kChar:
                    return 1;
                case BaseType::kUnsignedShort:
                    return 2;
                default:
                    return 3;
            }
        };
        // Equal types are sorted out first, so bool to bool does not fall under the rule for bool
        // below.
        if (to.base == from.base) {
            return false;
        }
        if (to.base == BaseType::kBool) {
            return true;
        }
        if (from.base == BaseType::kChar && to.base == BaseType::kUnsignedShort) {
            return true;  // a negative char does not fit
        }
        // The ranks follow the sizes: int, with 3, narrows to unsigned short with 2, and unsigned
        // short narrows to char with 1, while bool with 0 widens to all of them.
        return rank(from.base) > rank(to.base);
    }

    // Whether `id` (checked) is a constant expression whose value an object
    // of `base` holds: converting it inside braces is then no narrowing.
    bool constantFits(BaseType base, ExpressionId id) const {
        const std::optional<std::int64_t> number = constant(id);
        if (!number) {
            return false;
        }
        // most is below 2 to the 63rd for all the limits passed in, so the cast to a signed number
        // keeps its value and the comparison stays signed.
        const auto within = [&number](std::int64_t least, std::uint64_t most) {
            return *number >= least && *number <= static_cast<std::int64_t>(most);
        };
        switch (base) {
            case BaseType::kBool:
                return within(0, 1);
            case BaseType::kChar:
                return within(-static_cast<std::int64_t>(kLargestSignedChar) - 1,
                              kLargestSignedChar);
            case BaseType::kUnsignedShort:
                return within(0, kLargestUnsignedShort);
            case BaseType::kInt:
                return within(-static_cast<std::int64_t>(kLargestInt) - 1, kLargestInt);
            case BaseType::kVoid:
            case BaseType::kString:
            case BaseType::kText:
            case BaseType::kStruct:
            case BaseType::kPointer:
            case BaseType::kStream:
            case BaseType::kEndl:
            case BaseType::kNull:
            case BaseType::kNothing:
                return false;
        }
        return false;
    }

    // Inside braces a number must keep its value: char is signed with both
    // compilers, and a bool holds 0 and 1.
    static void requireLiteralKeepsValue(BaseType base, const Expression& literal) {
        const bool isChar = base == BaseType::kChar;
        const bool isBool = base == BaseType::kBool;
        // The other types have no rule here: what does not fit an int or an unsigned short was
        // refused by requireLiteralFits just before.
        if ((isChar && literal.value > kLargestSignedChar) || (isBool && literal.value > 1)) {
            fail(literal.where,
                 "narrowing conversion of " + asWritten(literal) + " to " +
                     (isChar ? "char" : "bool") + " inside braces: " +
                     (isChar ? "a char holds numbers from -128 to 127" : "a bool holds 0 and 1"));
        }
    }

    static void requireLiteralFits(const Type& type, const Expression& literal) {
        const std::uint64_t value = literal.value;
        const std::string number = asWritten(literal);
        switch (type.base) {
            case BaseType::kChar:
                if (value > kLargestCharCode) {
                    fail(literal.where,
                         number + " does not fit a char: characters from 0 to 255 are supported");
                }
                return;
            case BaseType::kUnsignedShort:
                if (value > kLargestUnsignedShort) {
                    fail(literal.where, number +
                                            " does not fit an unsigned short: C++ would take it "
                                            "modulo 65536; numbers up to 65535 are supported");
                }
                return;
            case BaseType::kBool:
                // Any number converts to a bool, as 0 or not 0. Inside braces
                // requireLiteralKeepsValue narrows that down to 0 and 1.
                return;
            default:
                if (value > kLargestInt) {
                    fail(literal.where,
                         number + " does not fit an int: numbers up to 2147483647 are supported");
                }
                return;
        }
    }

    void expressionStatement(ExpressionId root) {
        value(root);
        const Expression& expression = at(root);
        // An expression may stand as a statement whatever its type, with this one exception, as
        // std::endl does nothing without a stream.
        if (expression.type.base == BaseType::kEndl) {
            fail(expression.where,
                 "std::endl on its own is not a statement: write std::cout << std::endl;");
        }
    }

    // ---- Conversions

    static std::string stringName(const Expression& expression) {
        return expression.kind == ExpressionKind::kName ? quoted(expression.name) : "this String";
    }

    // Checks that `operand`, as `role`, converts to a String: a String or a text.
    void requireString(ExpressionId operand, const std::string& role) {
        const Expression& expression = at(operand);
        switch (expression.type.base) {
            case BaseType::kString:
                // An array of Strings has the base of a String, so the extent has to be looked at
                // before it passes for one.
                if (expression.type.isArray()) {
                    break;
                }
                return;
            case BaseType::kText:
            case BaseType::kNull:
                return;
            case BaseType::kPointer:
                if (expression.type.isText()) {
                    return;
                }
                break;
            case BaseType::kInt:
            case BaseType::kUnsignedShort:
                // The literal 0 would convert as a null pointer, another number not at all, so the
                // two get different explanations.
                if (expression.kind == ExpressionKind::kNumber && expression.value == 0) {
                    fail(expression.where,
                         "0 converts to a String only as a null pointer (through String(const "
                         "char*)), which is not supported: write \"\" for the empty text");
                }
                fail(expression.where, "a number does not convert to a String (" + role +
                                           "): String(unsigned short) is explicit; write "
                                           "String(n)");
            case BaseType::kChar:
                fail(expression.where, "a character does not convert to a String (" + role +
                                           "): write a text literal, \"x\"");
            case BaseType::kBool:
                fail(expression.where, "a bool does not convert to a String (" + role + ")");
            case BaseType::kVoid:
                fail(expression.where, role + " is nothing (void): it cannot be a String");
            case BaseType::kStruct:
            case BaseType::kStream:
            case BaseType::kEndl:
            case BaseType::kNothing:
                break;
        }
        fail(expression.where, role + " must be a String or a text literal");
    }

    // String(...) or String{...} with the arguments at `firstArgument`.
    void stringConstruction(int firstArgument, int count, bool braces, Location where) {
        if (count == 0) {
            return;
        }
        if (count > 1) {
            fail(at(script_.argument(firstArgument, 1)).where,
                 "String has no constructor taking two arguments: it has String(), "
                 "String(\"text\"), String(n) and String(other)");
        }
        const ExpressionId argument = script_.argument(firstArgument, 0);
        if (at(argument).kind == ExpressionKind::kBraces) {
            fail(at(argument).where, "a braced list inside String(...) is not supported");
        }
        value(argument);
        const Expression& expression = at(argument);
        // Tested before the switch on the base, which does not tell an array of Strings from a
        // String.
        if (expression.type.isArray()) {
            fail(expression.where, "an array does not convert to a String");
        }
        switch (expression.type.base) {
            case BaseType::kString:
            case BaseType::kText:
            case BaseType::kNull:
                return;
            case BaseType::kPointer:
                if (expression.type.isText()) {
                    return;
                }
                break;
            case BaseType::kInt:
            case BaseType::kUnsignedShort:
                // A number here is a length, and it is let in because String(n) names the
                // constructor; requireString refuses the same number where a conversion would be
                // silent.
                requireLength(argument, braces);
                return;
            case BaseType::kChar:
                fail(expression.where,
                     "a character as a length is not supported: C++ would "
                     "take its code as the length; write the number");
            case BaseType::kBool:
                fail(expression.where, "a bool as a length is not supported: write the number");
            case BaseType::kVoid:
            case BaseType::kStruct:
            case BaseType::kStream:
            case BaseType::kEndl:
            case BaseType::kNothing:
                break;
        }
        (void)where;
        fail(expression.where,
             "String has no constructor taking this: it has String(), "
             "String(\"text\"), String(n) and String(other)");
    }

    void requireLength(ExpressionId id, bool braces) const {
        const Expression& number = script_.at(id);
        if (number.kind != ExpressionKind::kNumber) {
            // A value that is no literal can be checked here only for narrowing inside braces. An
            // unsigned short is the length's own type, and a constant int passes if it fits.
            if (braces && number.type.base != BaseType::kUnsignedShort &&
                !constantFits(BaseType::kUnsignedShort, id)) {
                fail(number.where,
                     "narrowing conversion of an int to unsigned short inside "
                     "braces: write String(n), or make n an unsigned short");
            }
            return;
        }
        // Only the literal 0 is ambiguous; a variable that holds 0 is a length like any other and
        // was let through above.
        if (number.value == 0) {
            fail(number.where,
                 "String(0) is ambiguous in C++: 0 is both the length 0 and a null pointer "
                 "(String(const char*)); for an empty String write String a; or String a(\"\")");
        }
        if (number.value > kLargestUnsignedShort) {
            fail(number.where, braces ? "narrowing conversion of " + asWritten(number) +
                                            " to unsigned short inside braces: a length is at "
                                            "most 65535"
                                      : asWritten(number) +
                                            " does not fit an unsigned short: C++ would take it "
                                            "modulo 65536; lengths up to 65535 are supported");
        }
    }

    static void requireIndex(const Expression& index) {
        if (index.type.isArray()) {
            fail(index.where, "an index must be a number");
        }
        switch (index.type.base) {
            case BaseType::kInt:
            case BaseType::kUnsignedShort:
                // Only a literal's value is known here. An index that is worked out in the program
                // passes with its type.
                if (index.kind == ExpressionKind::kNumber && index.value > kLargestUnsignedShort) {
                    fail(index.where, "index " + asWritten(index) +
                                          " does not fit an unsigned short: C++ would take it "
                                          "modulo 65536; indices up to 65535 are supported");
                }
                return;
            case BaseType::kChar:
                fail(index.where,
                     "a character as an index is not supported: C++ would "
                     "take its code as the index; write the number");
            case BaseType::kBool:
                fail(index.where, "a bool as an index is not supported: write the number");
            default:
                fail(index.where, "an index must be a number or a getLength()");
        }
    }

    // ---- Expressions

    void name(Expression& expression) {
        // Names are looked up from the inside outwards, as C++ does: locals and parameters, then
        // members of the class, then objects at namespace scope, and last cout, endl or an error.
        // streamName throws for a name that means nothing.
        const auto found = bindings_.find(expression.name);
        if (found == bindings_.end() || found->second.empty()) {
            if (!memberOfThis(expression) && !namespaceObject(expression)) {
                streamName(expression);
            }
            return;
        }
        // The last binding is the innermost one and hides the others.
        expression.slot = found->second.back().slot;
        if (expression.slot == initialising_) {
            fail(expression.where, quoted(expression.name) +
                                       " is used in its own initialiser, before it is "
                                       "constructed");
        }
        // object() is the type without the reference, since naming a reference gives the object it
        // refers to. The slot's own type still says that it is a reference, for those who ask
        // slotTypes_.
        expression.type = slotTypes_[static_cast<std::size_t>(expression.slot)].object();
        expression.lvalue = true;
    }

    // A data member of *this that `expression` names, in a member function
    // or an initialiser of its class; false where it names none.
    bool memberOfThis(Expression& expression) {
        if (class_ < 0) {
            return false;
        }
        const auto owner = static_cast<std::size_t>(class_);
        const auto found = membersNamed_[owner].find(expression.name);
        if (found == membersNamed_[owner].end()) {
            // A function's name on its own has no value in the subset, so it is explained here and
            // does not go on to the outer scopes.
            if (memberFunctions_[owner].count(expression.name) != 0) {
                fail(expression.where, quoted(expression.name) +
                                           " is a member function: call it, " +
                                           std::string(expression.name) + "(...)");
            }
            return false;
        }
        // While members are being initialised, those from the present one on do not exist yet.
        // Outside initialisers the mark is -1 and the whole object can be used.
        if (initialisingMember_ >= 0 && found->second >= initialisingMember_) {
            fail(expression.where, quoted(expression.name) + " is used before it is made: " +
                                       std::string(script_.structs[owner].name) +
                                       "'s members are made in the order they are declared");
        }
        const StructDefinition& definition = script_.structs[owner];
        const Member& member = script_.members[rangeIndex(definition.firstMember, found->second)];
        // member stands in place of a slot: a name with member at 0 or more is a part of *this,
        // and code that reads slot has to test for that first.
        expression.member = found->second;
        expression.type = member.type;
        expression.type.isConst = member.type.isConst || constThis_;
        expression.lvalue = true;
        return true;
    }

    // std::move(x): x, as an object to move from.
    void moveOf(ExpressionId id) {
        value(at(id).first);
        const Expression& operand = at(at(id).first);
        if (!operand.lvalue) {
            fail(at(id).where,
                 "std::move takes an object with a name: a temporary is one to "
                 "move from already");
        }
        if (!operand.type.isScalar() && !operand.type.isClass()) {
            fail(at(id).where, "std::move takes an object, not " + describeType(operand));
        }
        Expression& moved = at(id);
        // The type keeps its const, so moving from a const object finds no T&& that fits and
        // copies instead. moved is what tells this apart from a temporary, which also has lvalue
        // off.
        moved.type = operand.type;
        moved.lvalue = false;
        moved.moved = true;
    }

    // std::swap(a, b): two objects of one type exchange their values, as
    // std::swap does it: a temporary moved from a, a assigned from b moved,
    // b from the temporary moved, the temporary destroyed.
    void swapOf(ExpressionId id) {
        value(at(id).first);
        value(at(id).second);
        const Expression& first = at(at(id).first);
        const Expression& second = at(at(id).second);
        const Location where = at(id).where;
        if (first.type.isArray() || second.type.isArray()) {
            fail(where, "std::swap of arrays is not supported: swap their elements");
        }
        if (first.type.base != second.type.base || first.type.structure != second.type.structure ||
            first.type.pointee != second.type.pointee ||
            (!first.type.isScalar() && !first.type.isClass())) {
            fail(where, "std::swap takes two objects of one type, not " + describeType(first) +
                            " and " + describeType(second));
        }
        // Both objects are written to, so both have to be objects that can be changed.
        requireModifiable(first, where, "std::swap");
        requireModifiable(second, where, "std::swap");
        if (first.type.isStruct()) {
            const StructDefinition& definition = *classOf(first.type);
            // std::swap needs the move constructor for its temporary and the move assignment
            // twice. Either may be the class's copy, as movedBy fills that in, so a class with
            // copies alone can be swapped.
            for (const int special : {definition.moveConstructor, definition.moveAssignment}) {
                if (special < 0) {
                    fail(where, "std::swap moves " + std::string(definition.name) +
                                    " objects, and " + std::string(definition.name) +
                                    " can be neither moved nor copied here");
                }
                requireCallable(script_.functions[static_cast<std::size_t>(special)], where);
                noteCode(special);
            }
        }
        Expression& swapped = at(id);
        swapped.type = Type{};
        swapped.type.base = BaseType::kVoid;
        swapped.writes = first.type.isClass();
    }

    // *this, or this->: the object a member function was called on.
    // new T...: one object initialised as a declaration of it would be, or an
    // array of them default- or value-initialised; a pointer to it, or to the
    // array's first element.
    void newExpression(ExpressionId id) {
        const Type type = at(id).made;
        if (type.isConst) {
            fail(at(id).where, "new of a const object is not supported: leave out the const");
        }
        if (at(id).first == ExpressionId::kNone) {
            Declarator& made = script_.newObjects[static_cast<std::size_t>(at(id).declarator)];
            // The object has a declarator of its own in newObjects, so new T(...) is held to the
            // rules of a variable's declaration. The constructor that was chosen is then copied to
            // the expression.
            initialiser(made);
            at(id).function = made.constructor;
        } else {
            newArray(id);
        }
        Expression& result = at(id);
        // The expression is the pointer and not the object, so the type is built from the type
        // that was made, and the result is a value.
        result.type = pointerTo(type);
        result.lvalue = false;
        result.writes = result.writes || type.isClass();
        // Running the program's constructor makes this a call, in addition to what the
        // constructor's arguments do.
        result.calls = result.calls || (result.function >= 0 && written(result.function));
    }

    // new T[n], new T[n](): n a number; T's elements made as C++ makes them
    // itself (the subset's classes of Strings and scalars without code of
    // the program's to make or destroy them).
    void newArray(ExpressionId id) {
        value(at(id).first);
        const Expression& count = at(at(id).first);
        if (!count.type.isArithmetic() || count.type.base == BaseType::kBool) {
            fail(count.where,
                 "the number of elements new makes must be a number, not " + describeType(count));
        }
        if (at(id).argumentCount > 0) {
            fail(at(at(id).first).where,
                 "an array made by new with values is not supported: give each element its "
                 "value after");
        }
        const StructDefinition* definition = classOf(at(id).made);
        // The elements are made and destroyed without calls of the program's code, which the flat
        // bits vouch for. Scalars and Strings have no struct definition and pass.
        if (definition != nullptr && ((definition->flat & kSpecialDefault) == 0 ||
                                      (definition->flat & kSpecialDestroy) == 0)) {
            fail(at(id).where, "new[] of " + std::string(definition->name) +
                                   ", whose elements are made or destroyed by code of the "
                                   "program's own, is not supported: make one object at a time");
        }
    }

    // Whether the program writes `function`'s code (a call of it runs code).
    bool written(int function) const {
        return userProvided(script_.functions[static_cast<std::size_t>(function)]);
    }

    // delete p, delete[] p: what new made, destroyed and released (checked
    // as it runs); nothing for nullptr.
    void deleteExpression(ExpressionId id) {
        value(at(id).first);
        const Expression& pointer = at(at(id).first);
        if (!pointer.type.isPointer()) {
            fail(at(id).where,
                 "delete takes a pointer that new gave, not " + describeType(pointer));
        }
        const Type pointed = pointer.type.pointed();
        // Nothing is destroyed for a pointer to a scalar, so the destructor is looked at for
        // classes alone. Its access is judged from where the delete stands.
        if (const StructDefinition* definition = classOf(pointed); definition != nullptr) {
            if (definition->destructor < 0) {
                fail(at(id).where, std::string(definition->name) +
                                       "'s destructor is deleted: delete cannot destroy it");
            }
            requireCallable(script_.functions[static_cast<std::size_t>(definition->destructor)],
                            at(id).where);
            noteCode(definition->destructor);
        }
        Expression& result = at(id);
        result.type = Type{};
        result.type.base = BaseType::kVoid;
        result.writes = result.writes || pointed.isClass();
    }

    // `this`, compared with the address of an object: this != &other.
    void thisPointer(ExpressionId id) {
        // self gives the type of the object, with its const, and refuses this outside a class; the
        // pointer's type is then made from it.
        self(at(id));
        Expression& expression = at(id);
        expression.type = pointerTo(expression.type);
        expression.lvalue = false;
        // This works because binary() has noted both operands of == and != before it checks them.
        // An expression that is not in the set stands somewhere else and is refused.
        requireCompared(id, "this as a pointer");
        expression.addressOnly = true;
    }

    // A pointer to an object of `type`.
    static Type pointerTo(const Type& type) {
        Type pointer;
        pointer.base = BaseType::kPointer;
        // The const of the object becomes the const of what is pointed to, and the pointer itself
        // is not const. For a struct the index is carried along, so that pointed() can give the
        // type back.
        pointer.pointee = type.base;
        pointer.structure = type.structure;
        pointer.pointeeConst = type.isConst;
        return pointer;
    }

    // Refuses `what` (an address the run does not follow) other than as an
    // operand of == or != beside another one.
    void requireCompared(ExpressionId id, const std::string& what) const {
        if (comparedAddresses_.count(id) == 0) {
            fail(script_.at(id).where,
                 what +
                     " is supported only compared with == or != with the address of an object, "
                     "as in this != &other");
        }
    }

    void self(Expression& expression) const {
        if (class_ < 0) {
            fail(expression.where, "'this' is used only in a member function");
        }
        expression.type = Type{};
        expression.type.base = BaseType::kStruct;
        expression.type.structure = class_;
        expression.type.isConst = constThis_;
        expression.lvalue = true;
    }

    // `cout` or `endl` made visible by a using, or an undeclared name.
    void streamName(Expression& expression) {
        // This is the last step of the lookup. It either settles on a stream or throws, and picks
        // its message by what the name could have meant.
        const bool isCout = expression.name == "cout";
        const bool isEndl = expression.name == "endl";
        const bool visible = script_.usesNamespaceStd || (isCout && script_.usesCout) ||
                             (isEndl && script_.usesEndl);
        const std::string name = quoted(expression.name);
        if ((isCout || isEndl) && visible) {
            expression.isStream = true;
            expression.type.base = isCout ? BaseType::kStream : BaseType::kEndl;
            // cout is an object that can be written to, while endl is no object and stays a value.
            expression.lvalue = isCout;
            return;
        }
        if (isCout || isEndl) {
            fail(expression.where,
                 name + " is not declared: write std::" + std::string(expression.name));
        }
        if (functionsNamed_.count(expression.name) != 0) {
            fail(expression.where,
                 name + " is a function: call it, " + std::string(expression.name) + "(...)");
        }
        fail(expression.where, name + " is not declared: declare it first (String " +
                                   std::string(expression.name) + ";)");
    }

    // Checks an expression and its operands.
    void value(ExpressionId id) {
        // Each kind fills in the type and the value category of its expression, after its operands
        // have been checked. An expression should go through here once, since a call of an
        // operator function rewrites its node. The flags of the operands are gathered at the end,
        // when all are known.
        Expression& expression = at(id);
        switch (expression.kind) {
            case ExpressionKind::kName:
                name(expression);
                break;
            case ExpressionKind::kCout:
                expression.type.base = BaseType::kStream;
                expression.lvalue = true;
                break;
            case ExpressionKind::kEndl:
                expression.type.base = BaseType::kEndl;
                break;
            case ExpressionKind::kText:
                expression.type.base = BaseType::kText;
                break;
            case ExpressionKind::kCharacter:
                expression.type.base = BaseType::kChar;
                break;
            case ExpressionKind::kNumber:
                expression.type.base = BaseType::kInt;
                break;
            case ExpressionKind::kBoolean:
                expression.type.base = BaseType::kBool;
                break;
            case ExpressionKind::kNull:
                expression.type.base = BaseType::kNull;
                break;
            case ExpressionKind::kConstruct:
                // A construct without a name is String(...) here, and one with a name is an object
                // of a struct.
                if (!expression.name.empty()) {
                    structTemporary(id);
                    break;
                }
                stringConstruction(expression.firstArgument, expression.argumentCount,
                                   expression.braces, expression.where);
                makeTemporary(at(id));
                break;
            case ExpressionKind::kBraces:
                // Places that accept a list look at its kind before calling value(), so a list
                // that gets here stands where none is allowed.
                fail(expression.where,
                     "a braced list is supported only to initialise a declaration");
            case ExpressionKind::kCall:
                call(id);
                break;
            case ExpressionKind::kUnary:
                unary(id);
                break;
            case ExpressionKind::kPostfix:
                increment(id);
                break;
            case ExpressionKind::kBinary:
                binary(id);
                break;
            case ExpressionKind::kConditional:
                conditional(id);
                break;
            case ExpressionKind::kSubscript:
                subscript(id);
                break;
            case ExpressionKind::kGetLength:
                getLength(id);
                break;
            case ExpressionKind::kMember:
                memberAccess(id);
                break;
            case ExpressionKind::kThis:
                self(expression);
                break;
            case ExpressionKind::kThisPointer:
                thisPointer(id);
                break;
            case ExpressionKind::kMove:
                moveOf(id);
                break;
            case ExpressionKind::kSwap:
                swapOf(id);
                break;
            case ExpressionKind::kAssign:
                assignment(id);
                break;
            case ExpressionKind::kCompound:
                compound(id);
                break;
            case ExpressionKind::kNew:
                newExpression(id);
                break;
            case ExpressionKind::kDelete:
                deleteExpression(id);
                break;
        }
        if (!at(id).lvalue && at(id).type.isClass()) {
            holdOnStack(at(id).type, at(id).where, "this temporary");
        }
        propagate(id);
    }

    // What an expression's operands do, it does.
    void propagate(ExpressionId id) {
        Expression& expression = at(id);
        // Operands that are missing are skipped. The flags are joined to what the kind has set
        // already, so a node can add to its operands' effects but not hide them.
        for (const ExpressionId operand : {expression.first, expression.second, expression.third}) {
            if (operand != ExpressionId::kNone) {
                expression.writes = expression.writes || at(operand).writes;
                expression.calls = expression.calls || at(operand).calls;
            }
        }
        for (int i = 0; i < expression.argumentCount; ++i) {
            const Expression& argument = at(script_.argument(expression.firstArgument, i));
            expression.writes = expression.writes || argument.writes;
            expression.calls = expression.calls || argument.calls;
        }
        // The statement learns of a call at any depth this way, as each expression passes its own
        // up.
        callsInside_ = callsInside_ || expression.calls;
    }

    static void makeTemporary(Expression& expression) {
        expression.type = Type{};
        expression.type.base = BaseType::kString;
        expression.lvalue = false;
        // Making a String leaves lines in the trace, so the expression writes even if its argument
        // does not.
        expression.writes = true;
    }

    // Name{...}: a temporary struct, its members initialised as a declared
    // one's would be from the same braces.
    void structTemporary(ExpressionId id) {
        Type type;
        type.base = BaseType::kStruct;
        for (std::size_t i = 0; i < script_.structs.size(); ++i) {
            if (script_.structs[i].name == at(id).name) {
                type.structure = static_cast<int>(i);
            }
        }
        // The flag belongs to the whole statement, so it is set aside and cleared to find out what
        // this construction alone does. If an earlier call had raised it and P{} runs no code,
        // made.calls is false and the statement's flag is raised again at the end.
        const bool before = callsInside_;
        callsInside_ = false;
        if (constructed(type)) {
            at(id).function = construct(type, at(id).firstArgument, at(id).argumentCount,
                                        at(id).braces, false, at(id).where);
        } else if (at(id).braces || at(id).argumentCount == 0) {
            aggregate(type, at(id).firstArgument, at(id).argumentCount, at(id).where);
        } else {
            refuseAggregateInParentheses(at(id), type);
        }
        Expression& made = at(id);
        made.type = type;
        made.calls = callsInside_;
        // Making the members that are Strings shows in the trace even when no code of the
        // program's runs.
        made.writes = holdsStrings(type) || made.calls;
        callsInside_ = before || callsInside_;
    }

    // `Name(x)` of an aggregate: a copy of x where x is one of its objects;
    // C++17 gives an aggregate's members values only in braces.
    void refuseAggregateInParentheses(const Expression& made, const Type& type) {
        if (made.argumentCount == 1) {
            const ExpressionId only = script_.argument(made.firstArgument, 0);
            value(only);
            const Expression& given = at(only);
            if (given.type.isStruct() && given.type.structure == type.structure) {
                aggregate(type, made.firstArgument, 1, made.where);
                return;
            }
        }
        fail(made.where, std::string(made.name) +
                             " is an aggregate: C++17 gives its members their values in "
                             "braces, " +
                             std::string(made.name) + "{...}");
    }

    bool holdsStrings(const Type& type) const {
        if (type.base == BaseType::kString) {
            return true;
        }
        if (type.base != BaseType::kStruct) {
            return false;
        }
        const StructDefinition& definition =
            script_.structs[static_cast<std::size_t>(type.structure)];
        // Members are searched at any depth, as a String inside a nested struct is made with the
        // outer object. An array counts by its element.
        for (int i = 0; i < definition.memberCount; ++i) {
            if (holdsStrings(script_.members[rangeIndex(definition.firstMember, i)].type)) {
                return true;
            }
        }
        return false;
    }

    // Whether evaluating the operand writes trace lines of its own: made or
    // converted Strings, subscripts, calls.
    static bool writesTrace(const Expression& operand) {
        // A text literal writes nothing itself, but it counts because a String is made from it
        // where it is used.
        return operand.type.base == BaseType::kText || operand.writes;
    }

    void call(ExpressionId id) {
        Expression& expression = at(id);
        // A call with an object, or one inside a class whose member functions include the name,
        // goes to memberCall. A local variable of that name is nearer and stops this, so that it
        // is reported below.
        if (expression.first != ExpressionId::kNone ||
            (class_ >= 0 && !isVariable(expression.name) &&
             memberFunctions_[static_cast<std::size_t>(class_)].count(expression.name) != 0)) {
            memberCall(id);
            return;
        }
        const auto found = functionsNamed_.find(expression.name);
        // Only declarations before the call count, as C++ finds a name from its declaration on. A
        // function further down is treated as not declared.
        const bool declared =
            found != functionsNamed_.end() && declaredBefore(expression.where, found->second) >= 0;
        if (isVariable(expression.name)) {
            fail(expression.where,
                 quoted(expression.name) +
                     (declared ? " is a variable here, which hides the function of that name"
                               : " is a variable, not a function") +
                     ": it cannot be called");
        }
        if (!declared) {
            if (expression.name == "main") {
                fail(expression.where, "main cannot be called");
            }
            fail(expression.where, quoted(expression.name) +
                                       " is not declared: declare or define the function "
                                       "before this call");
        }
        std::vector<int> overloads = overloadsBefore(expression.where, found->second);
        // With more than one overload the arguments have to be checked before the function is
        // known. With one the function is known first, and callArguments checks them on the way.
        if (overloads.size() > 1) {
            overloadedCall(id, overloads);
            return;
        }
        const int index = overloads.front();
        const Function& function = script_.functions[static_cast<std::size_t>(index)];
        if (function.name == "main") {
            fail(expression.where, "main cannot be called");
        }
        if (function.definition < 0) {
            fail(expression.where, quoted(expression.name) +
                                       " is declared but never defined: the program would not "
                                       "link");
        }
        // The call is tied to the definition, while the arguments are checked against the
        // declaration found here; both have the same parameters.
        expression.function = function.definition;
        callArguments(id, function);
    }

    // `object.f(...)`, or `f(...)` in a member function of f's class: a
    // member function called on an object, *this for the second.
    void memberCall(ExpressionId id) {
        Expression& expression = at(id);
        // Without an object the call is on *this, with the class and const of the function being
        // checked. Otherwise the object's type replaces both.
        int owner = class_;
        bool isConst = constThis_;
        if (expression.first != ExpressionId::kNone) {
            value(expression.first);
            const Expression& object = at(at(id).first);
            if (object.type.isString()) {
                stringMember(id);
                return;
            }
            if (!object.type.isStruct()) {
                fail(at(id).where, "'.' is supported only on classes, structs and Strings");
            }
            owner = object.type.structure;
            isConst = object.type.isConst;
        }
        const Expression& call = at(id);
        const StructDefinition& definition = script_.structs[static_cast<std::size_t>(owner)];
        const auto& named = memberFunctions_[static_cast<std::size_t>(owner)];
        const auto found = named.find(call.name);
        // A name whose every declaration was refused has none to call.
        if (found == named.end() || found->second.empty() ||
            script_.functions[static_cast<std::size_t>(found->second.front())].kind !=
                FunctionKind::kMember) {
            fail(call.where, membersNamed_[static_cast<std::size_t>(owner)].count(call.name) != 0
                                 ? quoted(call.name) + " is a data member of " +
                                       std::string(definition.name) + ", not a member function"
                                 : std::string(definition.name) + " has no member function " +
                                       quoted(call.name));
        }
        // An ordinary member has one declaration for its name, as declareMember refuses overloads,
        // so the first is the function. Constructors and operators filed in the same map are kept
        // out by the test of kind.
        const Function& function =
            script_.functions[static_cast<std::size_t>(found->second.front())];
        if (function.access != MemberAccess::kPublic && class_ != owner) {
            fail(call.where, signatureOf(function) + " is private: only " +
                                 std::string(definition.name) +
                                 "'s own member functions may call it");
        }
        // A const object, or *this in a const member function, may not be handed to a function
        // that could change it.
        if (isConst && !function.isConst) {
            fail(call.where, signatureOf(function) +
                                 " is not a const member function, so it cannot be "
                                 "called on a const " +
                                 std::string(definition.name) +
                                 (call.first == ExpressionId::kNone
                                      ? " (*this, in a const member function)"
                                      : ": declare it const if it changes nothing"));
        }
        if (function.definition < 0) {
            fail(call.where, signatureOf(function) +
                                 " is declared but never defined: the program would not link");
        }
        at(id).function = function.definition;
        callArguments(id, function);
    }

    // `s.f(...)` for a String s: getLength(), or a member the subset has not.
    void stringMember(ExpressionId id) {
        Expression& call = at(id);
        if (call.name != "getLength") {
            fail(call.where, quoted(std::string(call.name) + "()") +
                                 " is not supported after '.': of String's member functions, "
                                 "the subset calls getLength()");
        }
        if (call.argumentCount != 0) {
            fail(at(script_.argument(call.firstArgument, 0)).where,
                 "getLength() takes no arguments");
        }
        // The node is turned into the kind that the checker uses for getLength, so later steps do
        // not see it as a call of a member function.
        call.kind = ExpressionKind::kGetLength;
        call.name = {};
        getLength(id);
    }

    // The arguments of the call `id` of `function`, each initialising its parameter.
    // With `checked`, the arguments are checked already, to choose the
    // function, and the caller notes their order. Gives the number of
    // arguments that write trace lines as they are passed.
    int callArguments(ExpressionId id, const Function& function, bool checked = false) {
        const Expression& expression = at(id);
        // takes allows for default arguments, so a call may give fewer arguments than there are
        // parameters; the loop below goes over those that are given.
        if (!takes(script_, function, static_cast<std::size_t>(expression.argumentCount))) {
            refuseArgumentCount(expression, function);
        }
        int writingArguments = 0;
        for (int i = 0; i < expression.argumentCount; ++i) {
            const ExpressionId argument = script_.argument(expression.firstArgument, i);
            if (!checked) {
                // Where the function had to be chosen by its arguments they have been checked
                // already, and they are not checked again.
                value(argument);
            }
            const Type& type = parameter(function, i).type;
            const std::string role =
                "argument " + std::to_string(i + 1) + " of " + std::string(expression.name);
            if (type.isReference) {
                bindReference(type, argument, role);
            } else {
                copyInitialise(type, argument, role);
            }
            const Expression& given = at(argument);
            const bool copies =
                !type.isReference && type.isClass() && (given.lvalue || given.xvalue);
            const bool converts = given.type.isText() && !type.isScalar();
            // The same count as in construct: one for each argument whose passing writes to the
            // trace, however many lines that is.
            writingArguments += (given.writes || copies || converts) ? 1 : 0;
        }
        sensitive_ = sensitive_ || (!checked && writingArguments > 1);
        Expression& made = at(id);
        // The result of a call is an object with a name only if the function returns a reference;
        // otherwise it is a temporary.
        made.type = function.result.object();
        made.lvalue = function.result.isReference;
        made.writes = true;
        made.calls = true;
        return writingArguments;
    }

    // ---- The program's own operators

    // `left op right` (checked) where an operand is an object of the
    // program's classes, or, for a comparison, a String the program's own
    // operator compares: made the call of the operator function C++ chooses
    // (Expression::operatorCall). False where the built-in operator, or
    // String's own, applies.
    bool ownOperator(ExpressionId id) {
        const Expression& expression = at(id);
        const std::string name = "operator" + std::string(expression.op);
        const ExpressionId left = expression.first;
        const ExpressionId right = expression.second;
        const Type& leftType = at(left).type;
        const Type& rightType = at(right).type;
        const bool comparison = isComparisonOperator(name);
        // Printing a String, a number or a text is the built-in case, so the program's own
        // operator<< is looked for only where the right operand is an object of a class.
        if (expression.op == "<<" && !rightType.isStruct()) {
            return false;
        }
        // Members of the left operand's class come first, then the functions outside classes. The
        // right operand's class is not searched, as C++ calls a member operator on the left
        // operand.
        std::vector<int> candidates;
        if (leftType.isStruct()) {
            const auto& members = memberFunctions_[static_cast<std::size_t>(leftType.structure)];
            if (const auto found = members.find(name); found != members.end()) {
                candidates = found->second;
            }
        }
        freeOperators(name, expression.where, candidates);
        // With no struct among the operands the built-in meaning stays, except for a comparison of
        // a String for which the program has declared an operator.
        if (!leftType.isStruct() && !rightType.isStruct() &&
            !(comparison && !candidates.empty() && (leftType.isString() || rightType.isString()))) {
            return false;
        }
        // From here the operator has to be the program's own: either one function is chosen, or
        // the expression is refused. subscript relies on that and does not look at the result.
        const Choice choice = chooseOperator(script_, candidates, left, right);
        if (choice.function < 0) {
            refuseNoOperator(id, name, candidates, choice);
        }
        const Function& chosen = script_.functions[static_cast<std::size_t>(choice.function)];
        const bool member = chosen.owner >= 0;
        if (member && chosen.access != MemberAccess::kPublic && class_ != chosen.owner) {
            fail(expression.where, signatureOf(chosen) + " is private: only " +
                                       std::string(structName(leftType)) +
                                       "'s own member functions may call it");
        }
        if (chosen.definition < 0) {
            fail(expression.where, (member ? signatureOf(chosen) : quoted(name)) +
                                       " is declared but never defined: the program would not "
                                       "link");
        }
        // The operands' order: C++17's for the operators that have one, the
        // compiler's for the others (g++ the right one first, clang the left).
        const bool ordered =
            expression.op == "<<" || expression.op == "[]" || expression.op == "+=";
        const bool objectWrites = member && writesTrace(at(left));
        // The expression is rewritten into a call in place, so the steps after the checker see one
        // kind of call. The facts about the old form, ordered and objectWrites, are taken before
        // this.
        Expression& call = at(id);
        call.kind = ExpressionKind::kCall;
        call.operatorCall = true;
        call.name = chosen.name;
        call.function = chosen.definition;
        // Arguments of a call are one run in script_.arguments, so the new ones go at the end, one
        // directly after the other.
        call.firstArgument = static_cast<int>(script_.arguments.size());
        // A member keeps the left operand as its object in first and takes one argument. A
        // function outside classes takes both as arguments and has no object.
        if (member) {
            script_.arguments.push_back(right);
            call.argumentCount = 1;
        } else {
            script_.arguments.push_back(left);
            script_.arguments.push_back(right);
            call.first = ExpressionId::kNone;
            call.argumentCount = 2;
        }
        call.second = ExpressionId::kNone;
        callsInside_ = true;
        // The operands were checked by the caller, so true keeps them from being checked twice.
        // The object of a member call is no argument, and what it writes is added here.
        const int writing = callArguments(id, chosen, true) + (objectWrites ? 1 : 0);
        sensitive_ = sensitive_ || (!ordered && writing > 1);
        return true;
    }

    // Adds to `candidates` the operator functions `name` outside classes
    // declared before `where`, one declaration of each.
    void freeOperators(const std::string& name, Location where, std::vector<int>& candidates) {
        const auto found = functionsNamed_.find(name);
        if (found == functionsNamed_.end()) {
            return;
        }
        for (const int index : found->second) {
            const Function& function = script_.functions[static_cast<std::size_t>(index)];
            // An operator declared after the expression is out, and so is a second declaration of
            // one that is in the list already. Members are not compared, as they have one
            // parameter less.
            bool again = function.where.offset > where.offset;
            for (const int other : candidates) {
                again = again || (script_.functions[static_cast<std::size_t>(other)].owner < 0 &&
                                  sameParameters(script_.functions[static_cast<std::size_t>(other)],
                                                 function));
            }
            if (!again) {
                candidates.push_back(index);
            }
        }
    }

    [[noreturn]] void refuseNoOperator(ExpressionId id, const std::string& name,
                                       const std::vector<int>& candidates,
                                       const Choice& choice) const {
        const Expression& expression = script_.at(id);
        const auto described = [&](ExpressionId operand) {
            const Type& type = script_.at(operand).type;
            return type.base == BaseType::kText ? std::string("a text literal")
                                                : article(typeName(type.object()));
        };
        const std::string operands =
            described(expression.first) + " and " + described(expression.second);
        const auto named = [&](int index) {
            const Function& function = script_.functions[static_cast<std::size_t>(index)];
            return function.owner >= 0 ? signatureOf(function)
                                       : std::string(function.name) + signatureTail(function);
        };
        // Three cases are told apart: several fit equally well, there is none at all, or there are
        // some and none fits. The last lists them, members with their class and the others with
        // their parameters.
        if (choice.ambiguous) {
            std::string listed;
            for (std::size_t i = 0; i < choice.best.size(); ++i) {
                listed += (i == 0 ? "" : " and ") + named(choice.best[i]);
            }
            fail(expression.where,
                 name + " of " + operands + " is ambiguous: " + listed + " fit it equally well");
        }
        if (candidates.empty()) {
            fail(expression.where,
                 "no " + name + " is declared for " + operands +
                     (name == "operator[]" ? ": declare one as a member of the class"
                                           : ": declare one, as a member of the class or "
                                             "outside it, before this"));
        }
        std::string listed;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            listed += (i == 0 ? "" : ", ") + named(candidates[i]);
        }
        fail(expression.where, "no " + name + " takes " + operands + ": there is " + listed);
    }

    // A function's parameters in a message: `(const P&, const P&)`.
    std::string signatureTail(const Function& function) const {
        std::string tail = "(";
        for (int i = 0; i < function.parameterCount; ++i) {
            tail += (i > 0 ? ", " : "") + typeName(parameter(function, i).type);
        }
        return tail + ")";
    }

    // Refuses the call `expression` of `function` with too few or too many arguments.
    [[noreturn]] void refuseArgumentCount(const Expression& expression,
                                          const Function& function) const {
        // For f(int a, int b = 1) the loop lowers least from 2 to 1. A call without arguments is
        // told "at least 1 argument", and one with three is told "at most 2 arguments". Without
        // defaults the message gives the bare number.
        int least = function.parameterCount;
        while (least > 0 && parameter(function, least - 1).defaultArgument != ExpressionId::kNone) {
            --least;
        }
        const bool few = expression.argumentCount < least;
        const int most = few ? least : function.parameterCount;
        const std::string count = least == function.parameterCount
                                      ? std::to_string(least)
                                      : (few ? "at least " : "at most ") + std::to_string(most);
        fail(expression.where, quoted(expression.name) + " takes " + count + " argument" +
                                   (most == 1 ? "" : "s") + ", not " +
                                   std::to_string(expression.argumentCount));
    }

    // The functions among the declarations `indices` made before `where`,
    // one declaration of each: those a call there may choose from.
    std::vector<int> overloadsBefore(Location where, const std::vector<int>& indices) const {
        std::vector<int> overloads;
        for (const int index : indices) {
            const Function& candidate = script_.functions[static_cast<std::size_t>(index)];
            // A repeated declaration has the same parameters as one in the list, so it is left
            // out. Otherwise a function that is declared and then defined would be ambiguous with
            // itself.
            bool again = candidate.where.offset >= where.offset;
            for (const int other : overloads) {
                again = again || sameParameters(script_.functions[static_cast<std::size_t>(other)],
                                                candidate);
            }
            if (!again) {
                overloads.push_back(index);
            }
        }
        return overloads;
    }

    // The call `id` of one of the functions `overloads`, of one name: the
    // one C++ chooses for its arguments.
    void overloadedCall(ExpressionId id, const std::vector<int>& overloads) {
        std::vector<ExpressionId> arguments;
        for (int i = 0; i < at(id).argumentCount; ++i) {
            arguments.push_back(script_.argument(at(id).firstArgument, i));
            // The arguments are checked without knowing the parameters, as overload resolution
            // needs the types first. Initialising the parameters comes after the choice.
            value(arguments.back());
        }
        const Choice choice = choose(script_, overloads, arguments, false);
        const Expression& expression = at(id);
        if (choice.function < 0) {
            std::string given;
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                const Type& type = at(arguments[i]).type;
                given += (i > 0 ? ", " : "") + (type.base == BaseType::kText
                                                    ? std::string("a text literal")
                                                    : typeName(type.object()));
            }
            std::string listed;
            // An ambiguous call lists the functions that tied, and a call that nothing fits lists
            // all there were.
            for (const int index : choice.ambiguous ? choice.best : overloads) {
                const Function& function = script_.functions[static_cast<std::size_t>(index)];
                listed += (listed.empty() ? "" : ", ") + std::string(function.name) +
                          signatureTail(function);
            }
            fail(expression.where,
                 choice.ambiguous ? "the call of " + quoted(expression.name) + " with (" + given +
                                        ") is ambiguous: " + listed + " fit it equally well"
                                  : "no " + quoted(expression.name) + " takes (" + given +
                                        "): there is " + listed);
        }
        const Function& function = script_.functions[static_cast<std::size_t>(choice.function)];
        if (function.definition < 0) {
            fail(expression.where, std::string(function.name) + signatureTail(function) +
                                       " is declared but never defined: the program would not "
                                       "link");
        }
        at(id).function = function.definition;
        sensitive_ = sensitive_ || callArguments(id, function, true) > 1;
    }

    // The first of the declarations `indices` made before `where`, or -1:
    // C++ looks a function's name up where it is called.
    int declaredBefore(Location where, const std::vector<int>& indices) const {
        for (const int index : indices) {
            const Function& candidate = script_.functions[static_cast<std::size_t>(index)];
            // The offset in the text is compared, and the indices are in the order of declaration,
            // so the first hit is the earliest one.
            if (candidate.where.offset < where.offset) {
                return index;
            }
        }
        return -1;
    }

    void unary(ExpressionId id) {
        const Expression& expression = at(id);
        // Both write their operand and share their rules with the postfix forms, so they are
        // handed over before the operand is checked here.
        if (expression.op == "++" || expression.op == "--") {
            increment(id);
            return;
        }
        value(expression.first);
        const Expression& operand = at(at(id).first);
        if (at(id).operation == Operator::kIndirection) {
            indirection(id);
            return;
        }
        if (at(id).operation == Operator::kAddress) {
            address(id);
            return;
        }
        // ! asks for truth, which a pointer has as well; plus and minus need a number.
        const bool truth = at(id).op == "!" && operand.type.isScalar();
        if (!operand.type.isArithmetic() && !truth) {
            fail(at(id).where,
                 "unary " + quoted(at(id).op) + " takes a number, not " + describeType(operand));
        }
        Expression& result = at(id);
        result.type = Type{};
        // C++ promotes the small types, so -c for a char is an int and no longer a char.
        result.type.base = result.op == "!" ? BaseType::kBool : BaseType::kInt;
    }

    // *p: the object a pointer points to; the char a const char* points to,
    // read (it may be a text's, which is never changed).
    void indirection(ExpressionId id) {
        const Expression& operand = at(at(id).first);
        if (!operand.type.isPointer()) {
            fail(at(id).where,
                 "unary * takes a pointer, not " + describeType(operand) +
                     (operand.type.isClass() ? ": for the object itself, name it" : ""));
        }
        // The object comes from the pointer's type, not from the expression it was made by; p[i]
        // goes the same way.
        pointedTo(id, operand.type);
    }

    // What `id`, *p or p[i], designates through a pointer of `pointer`.
    void pointedTo(ExpressionId id, const Type& pointer) {
        // Through a const char* a character is given as a value and not as an object, so it can be
        // read and not assigned to. Other pointers give the object itself, which keeps its const
        // from the pointed type.
        if (pointer.isText() && pointer.pointeeConst) {
            pointedChar(at(id));
            return;
        }
        Expression& result = at(id);
        result.type = pointer.pointed();
        result.lvalue = true;
    }

    // &x: a pointer to the object x designates. The run follows one to a
    // variable (or to a part of one) and one made from another pointer; any
    // other address is only compared (this != &other).
    void address(ExpressionId id) {
        const Expression& operand = at(at(id).first);
        // The tests go from the value category to the type, so a temporary is explained as such
        // whatever its type is.
        if (!operand.lvalue) {
            fail(at(id).where, "& takes an object, not a value: a temporary has no address");
        }
        if (operand.type.isArray()) {
            fail(at(id).where,
                 "the address of a whole array is not supported: point to its first element, "
                 "&a[0]");
        }
        if (operand.type.isPointer()) {
            fail(at(id).where, "a pointer to a pointer is not supported");
        }
        if (!operand.type.isScalar() && !operand.type.isClass()) {
            fail(at(id).where, "& takes an object, not " + describeType(operand));
        }
        if (operand.kind == ExpressionKind::kSubscript && at(operand.first).type.isString()) {
            fail(at(id).where,
                 "the address of a String's character is not supported: String keeps its "
                 "buffer to itself");
        }
        const Type type = pointerTo(operand.type);
        // What the address is taken of decides how far it may be used. A part of a variable leads
        // to that variable, something behind a pointer needs no note, and the rest may only be
        // compared.
        const int root = addressedVariable(operand);
        if (root == kThroughPointer) {
            // Made from a pointer, whose object the run follows already.
        } else if (root >= 0) {
            noteAddressed(root);
        } else {
            requireCompared(id,
                            "the address of an object other than a variable or what a "
                            "pointer points to");
            at(id).addressOnly = true;
        }
        Expression& result = at(id);
        result.type = type;
        result.lvalue = false;
    }

    static constexpr int kThroughPointer = -2;

    // The slot of the variable (not a reference) of which `designator`
    // designates the whole or a part, kThroughPointer for what a pointer
    // points to, or -1.
    int addressedVariable(const Expression& designator) const {
        switch (designator.kind) {
            case ExpressionKind::kName:
                // A member of *this and a reference both give -1, as the variable behind them is
                // not known here.
                return designator.member < 0 && designator.slot >= 0 &&
                               !slotTypes_[static_cast<std::size_t>(designator.slot)].isReference
                           ? designator.slot
                           : -1;
            case ExpressionKind::kMember:
                // A part belongs to the whole: for &a.b[2] this goes from the element to b and
                // from b to a, and gives the slot of a.
                return addressedVariable(script_.at(designator.first));
            case ExpressionKind::kSubscript:
                return script_.at(designator.first).type.isArray()
                           ? addressedVariable(script_.at(designator.first))
                           : kThroughPointer;  // p[i]
            case ExpressionKind::kUnary:
                return designator.operation == Operator::kIndirection ? kThroughPointer : -1;
            default:
                return -1;
        }
    }

    // Notes that a pointer is taken to the variable of `slot`.
    void noteAddressed(int slot) {
        // A static object has a different slot in each function that names it, so the mark goes on
        // the object itself, found through this function's pairs of slot and object.
        if (slotStatic_[static_cast<std::size_t>(slot)]) {
            for (const auto& [named, object] : current().statics) {
                if (named == slot) {
                    script_.statics[static_cast<std::size_t>(object)].addressed = true;
                }
            }
            return;
        }
        std::vector<int>& addressed = current().addressed;
        // The list belongs to the function and is kept free of repeats, as &x may be written many
        // times.
        if (std::find(addressed.begin(), addressed.end(), slot) == addressed.end()) {
            addressed.push_back(slot);
        }
    }

    // What a const char* points to: a char, read as a value.
    static void pointedChar(Expression& result) {
        result.type = Type{};
        result.type.base = BaseType::kChar;
        result.type.isConst = true;
        result.lvalue = false;
    }

    void increment(ExpressionId id) {
        value(at(id).first);
        const Expression& operand = at(at(id).first);
        const std::string op = quoted(at(id).op);
        if (!operand.type.isScalar()) {
            fail(at(id).where, op + " takes a number or a pointer, not " + describeType(operand));
        }
        if (operand.type.base == BaseType::kBool) {
            fail(at(id).where, op + " on a bool is not C++ (C++17 removed it)");
        }
        // The operand has to be an object that is not const, which is also what keeps ++ away from
        // a literal or the result of a call.
        requireModifiable(operand, at(id).where, op);
        Expression& result = at(id);
        result.type = operand.type.object();
        result.type.isConst = false;
        // ++n is n itself and can be changed further, while n++ is the value from before and no
        // object.
        result.lvalue = result.kind == ExpressionKind::kUnary;
        result.writes = result.writes || operand.writes;
    }

    // Whether `designator` is *this or a part of it.
    bool isOfThis(const Expression& designator) const {
        // A member named without this-> carries a member index, so it counts as a part of *this.
        // Parts of parts are followed down to where they begin.
        if (designator.kind == ExpressionKind::kThis ||
            (designator.kind == ExpressionKind::kName && designator.member >= 0)) {
            return true;
        }
        const bool part = designator.kind == ExpressionKind::kMember ||
                          designator.kind == ExpressionKind::kSubscript;
        return part && isOfThis(script_.at(designator.first));
    }

    void requireModifiable(const Expression& target, Location where,
                           const std::string& what) const {
        // This comes before the test for an object, because characters read through a const char*
        // are values here, and saying only that would not explain why they cannot be changed.
        const bool textCharacter =
            !target.lvalue &&
            ((target.kind == ExpressionKind::kUnary &&
              target.operation == Operator::kIndirection) ||
             (target.kind == ExpressionKind::kSubscript && script_.at(target.first).type.isText()));
        if (textCharacter) {
            fail(where, "a const char* points to const characters: " + what +
                            " cannot change them (a text literal is never changed)");
        }
        if (!target.lvalue) {
            fail(where, what + " needs an object to change, not a value");
        }
        // Const may come from the function and not from the object's declaration, and the message
        // should point at the right one.
        if (target.type.isConst && constThis_ && isOfThis(target)) {
            fail(target.where, "this member function is const, so *this and its members are: " +
                                   what + " cannot change " + stringName(target));
        }
        if (target.type.isConst) {
            fail(target.where,
                 stringName(target) == "this String"
                     ? "this is const: " + what + " cannot change it"
                     : stringName(target) + " is const: " + what + " cannot change it");
        }
    }

    void binary(ExpressionId id) {
        const std::string_view op = at(id).op;
        // The order is fixed: the operands of == and != must be noted before they are checked,
        // since thisPointer and address ask for them. The program's own operators come before the
        // built-in ones, and pointers before Strings and numbers.
        allowComparedAddresses(id);
        value(at(id).first);
        value(at(id).second);
        if (ownOperator(id)) {
            return;
        }
        const Expression& left = at(at(id).first);
        const Expression& right = at(at(id).second);
        if (op == "<<") {
            shift(id);
            return;
        }
        if (pointerOperands(op, left, right)) {
            pointerArithmetic(id);
            return;
        }
        // A text on the left goes this way as well, although String's + does not take it, so that
        // plus can say how to write it.
        if (op == "+" &&
            (left.type.isString() || left.type.base == BaseType::kText || right.type.isString())) {
            plus(id);
            return;
        }
        for (const Expression* operand : {&left, &right}) {
            if (operand->type.isString() || operand->type.base == BaseType::kText) {
                fail(at(id).where, "String has no operator" + std::string(op) +
                                       (op == "==" || op == "!=" || op == "<" || op == ">"
                                            ? ": compare characters, or lengths"
                                            : ""));
            }
            if (!operand->type.isScalar()) {
                fail(operand->where,
                     "operator " + quoted(op) + " takes numbers, not " + describeType(*operand));
            }
            // A literal that does not fit an int would have another type in C++, so the result
            // would not be the int given below.
            if (operand->kind == ExpressionKind::kNumber && operand->value > kLargestInt) {
                fail(operand->where, asWritten(*operand) +
                                         " does not fit an int: numbers up to 2147483647 are "
                                         "supported");
            }
        }
        const bool sequenced = op == "&&" || op == "||";
        // C++ leaves their order open; g++ and clang both run the left one first.
        builtinOrder_ = builtinOrder_ || (!sequenced && writesTrace(left) && writesTrace(right));
        // && and || evaluate the left operand first, so n++ && n is well defined. The other
        // operators leave the order open and are searched for clashes.
        if (!sequenced) {
            refuseUnsequenced(id);
        }
        Expression& result = at(id);
        result.type = Type{};
        const bool comparison = op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" ||
                                op == ">=" || sequenced;
        // Numbers of the small types are promoted, so the result of arithmetic is an int even for
        // two chars.
        result.type.base = comparison ? BaseType::kBool : BaseType::kInt;
    }

    // Whether `left` and `right` are the operands of a pointer's arithmetic
    // or comparison: a pointer (a text decaying to one, nullptr), and a
    // number or another pointer. A text beside a String is the String's.
    static bool pointerOperands(std::string_view op, const Expression& left,
                                const Expression& right) {
        if (op == "&&" || op == "||") {
            return false;  // each operand's truth
        }
        const auto points = [](const Type& type) { return pointsLike(type); };
        const bool leftPoints = points(left.type);
        const bool rightPoints = points(right.type);
        // One side has to be a pointer, and the other a pointer or a number. A text beside a
        // String is neither, so it falls through to the String's operators.
        return (leftPoints && (rightPoints || right.type.isArithmetic())) ||
               (rightPoints && left.type.isArithmetic());
    }

    // Addresses the run does not follow may be the operands of == and !=.
    void allowComparedAddresses(ExpressionId id) {
        if (at(id).op == "==" || at(id).op == "!=") {
            comparedAddresses_.insert(at(id).first);
            comparedAddresses_.insert(at(id).second);
        }
    }

    // Whether an operand of `type` is a pointer: a const char*, nullptr, or a
    // text, decaying to the pointer to its first character.
    static bool pointsLike(const Type& type) {
        return type.isPointer() || type.base == BaseType::kText || type.base == BaseType::kNull;
    }

    // p + n, n + p, p - n, p - q, and comparisons of pointers: C++'s rules,
    // with what is undefined or unspecified (texts apart, past the ends)
    // refused as it runs.
    void pointerArithmetic(ExpressionId id) {
        // pointerOperands has let only pointers and numbers in, so what is not arithmetic is a
        // pointer.
        const bool leftPoints = !at(at(id).first).type.isArithmetic();
        const bool rightPoints = !at(at(id).second).type.isArithmetic();
        const Type type =
            leftPoints && rightPoints ? twoPointers(id) : movedPointer(id, leftPoints);
        refuseUnsequenced(id);
        at(id).type = type;
    }

    // The type of a comparison of two pointers (bool) or of their distance (int).
    Type twoPointers(ExpressionId id) const {
        const std::string op(script_.at(id).op);
        const Location where = script_.at(id).where;
        const Expression& left = script_.at(script_.at(id).first);
        const Expression& right = script_.at(script_.at(id).second);
        // An address that is only compared has to meet another one written as an address; beside a
        // pointer variable the run would have to know what that one points to.
        if ((left.addressOnly || right.addressOnly) && !(isAddress(left) && isAddress(right))) {
            fail(where,
                 "this, or the address of a member or of what a reference refers to, is "
                 "compared only with another address, &x: the run does not follow it");
        }
        if (left.type.isPointer() && right.type.isPointer() &&
            (left.type.pointee != right.type.pointee ||
             left.type.structure != right.type.structure)) {
            fail(where, "pointers to different types cannot be compared or subtracted: " +
                            typeName(left.type) + " and " + typeName(right.type));
        }
        const bool null = script_.at(script_.at(id).first).type.base == BaseType::kNull ||
                          script_.at(script_.at(id).second).type.base == BaseType::kNull;
        const bool equality = op == "==" || op == "!=";
        const bool relational = op == "<" || op == ">" || op == "<=" || op == ">=";
        // Plus is refused here, as two pointers have a distance and no sum. Equality, order and
        // minus remain.
        if (!equality && !relational && op != "-") {
            fail(where, "operator " + quoted(op) + " does not take two pointers");
        }
        if (relational && null) {
            fail(where, "a pointer is compared with nullptr by == and != only");
        }
        if (op == "-" && null) {
            fail(where, "nullptr has no arithmetic");
        }
        Type type;
        // The distance is counted in elements and typed as an int in the subset; everything else
        // that gets here is a comparison.
        type.base = op == "-" ? BaseType::kInt : BaseType::kBool;
        return type;
    }

    // Whether `operand` is this or &x: an address compared as it is.
    static bool isAddress(const Expression& operand) {
        return operand.kind == ExpressionKind::kThisPointer ||
               (operand.kind == ExpressionKind::kUnary && operand.operation == Operator::kAddress);
    }

    // The type of a pointer moved by a number: p + n, n + p, p - n.
    Type movedPointer(ExpressionId id, bool leftPoints) const {
        const std::string op(script_.at(id).op);
        const Expression& pointer =
            script_.at(leftPoints ? script_.at(id).first : script_.at(id).second);
        const Expression& number =
            script_.at(leftPoints ? script_.at(id).second : script_.at(id).first);
        if (pointer.type.base == BaseType::kNull) {
            fail(pointer.where, "nullptr has no arithmetic");
        }
        // p + n, n + p and p - n are let through. n - p has leftPoints false with a minus and is
        // told to turn round.
        if (op != "+" && !(op == "-" && leftPoints)) {
            fail(script_.at(id).where, "operator " + quoted(op) +
                                           " does not take a pointer and a number" +
                                           (op == "-" ? ": write p - n" : ""));
        }
        if (number.type.base == BaseType::kBool) {
            fail(number.where, "a pointer moves by a number, not a bool");
        }
        if (pointer.addressOnly) {
            fail(pointer.where,
                 "this, or the address of a member or of what a reference "
                 "refers to, is only compared: the run does not follow it");
        }
        // The pointer keeps its type when it moves. A text has no pointer type of its own, so it
        // becomes const char*.
        return pointer.type.isPointer() ? pointer.type.object() : textPointer();
    }

    void plus(ExpressionId id) {
        const Expression& left = at(at(id).first);
        // The refusals begin on the left: only a String has this operator, and it is a member, so
        // the left operand is not converted to one.
        if (left.type.base == BaseType::kText) {
            fail(left.where,
                 "a text literal cannot be the left operand of +: String's operator+ is a "
                 "member, so the left operand must be a String; write String(\"...\") + ...");
        }
        if (!left.type.isString()) {
            fail(at(id).where, "+ is supported only on Strings: the left operand must be a String");
        }
        requireString(at(id).second, "the right operand of +");
        // Where both operands leave lines in the trace, their order is up to the compiler. A text
        // on the right counts, as a String is made from it.
        sensitive_ = sensitive_ || (writesTrace(left) && writesTrace(at(at(id).second)));
        // String's operator+ takes the unsequenced operands of the built-in +.
        refuseUnsequenced(id);
        makeTemporary(at(id));
    }

    void shift(ExpressionId id) {
        const Expression& left = at(at(id).first);
        const Expression& right = at(at(id).second);
        if (left.type.base != BaseType::kStream) {
            fail(at(id).where, left.type.isScalar()
                                   ? "bit shifts are not supported: << is for printing, "
                                     "std::cout << ..."
                                   : "<< is supported only for printing: its left operand must "
                                     "be std::cout (or std::cout << ...)");
        }
        // What can be printed is what the subset's streams take. A String, a text and the scalars
        // other than pointers are left after these tests.
        if (right.type.base == BaseType::kStream) {
            fail(right.where, "a stream cannot be printed");
        }
        if (right.type.isPointer() && !right.type.isText()) {
            fail(right.where,
                 "printing a pointer prints the address it holds, which differs from run to run "
                 "and between the compilers: print what it points to, *p");
        }
        if (right.type.isArray() || right.type.isStruct() || right.type.base == BaseType::kVoid ||
            right.type.base == BaseType::kNull) {
            fail(right.where,
                 "std::cout << prints Strings, texts, numbers, characters and "
                 "bools, not " +
                     describeType(right));
        }
        if (right.kind == ExpressionKind::kNumber && right.value > kLargestInt) {
            fail(right.where, "numbers printed are supported up to " + std::to_string(kLargestInt) +
                                  ", the largest int");
        }
        // The result is the stream again, so the next << in a chain finds it as its left operand.
        // Clashes between the operands are not searched for, as C++17 evaluates the left one of <<
        // first.
        Expression& result = at(id);
        result.type = Type{};
        result.type.base = BaseType::kStream;
        result.lvalue = true;
        result.writes = true;
    }

    // The type C++ gives `c ? a : b`: the operands' own where they have one
    // (an lvalue where both are lvalues of it), a String where either is one
    // and the other converts to it, the usual arithmetic conversions between
    // scalars of two types, a text between two texts.
    void conditional(ExpressionId id) {
        condition(at(id).first);
        value(at(id).second);
        value(at(id).third);
        const Expression& chosen = at(at(id).second);
        const Expression& other = at(at(id).third);
        Type type;
        bool lvalue = false;
        // Pointers come first because two texts would otherwise look like operands that convert to
        // a String. A String beside a text is not caught here, as a String is no pointer.
        if (pointerChoice(chosen.type, other.type)) {
            // Two texts stay texts; else they decay to pointers beside a pointer.
            const bool texts =
                chosen.type.base == BaseType::kText && other.type.base == BaseType::kText;
            type = texts ? Type{BaseType::kText} : choicePointer(id);
            lvalue = !texts && chosen.lvalue && other.lvalue &&
                     chosen.type.pointeeConst == other.type.pointeeConst;
        } else if (chosen.type.isString() || other.type.isString()) {
            // Each operand has to be a String or turn into one. The result is an object with a
            // name only if both are Strings already, as a conversion makes a temporary.
            requireString(at(id).second, "the second operand of ?:");
            requireString(at(id).third, "the third operand of ?:");
            type.base = BaseType::kString;
            lvalue =
                chosen.lvalue && other.lvalue && chosen.type.isString() && other.type.isString();
        } else if (chosen.type.isStruct() || other.type.isStruct()) {
            requireOneClass(id);
            type = chosen.type.object();
            lvalue = chosen.lvalue && other.lvalue;
        } else if (chosen.type.isArithmetic() && other.type.isArithmetic()) {
            lvalue = chosen.lvalue && other.lvalue && chosen.type.base == other.type.base;
            // An int beside an unsigned short gives an int, and so do two different small types
            // such as char and bool. The result is then a new value, even if both operands are
            // variables.
            type.base = chosen.type.base == other.type.base ? chosen.type.base : BaseType::kInt;
        } else if (chosen.type.base == BaseType::kVoid && other.type.base == BaseType::kVoid) {
            type.base = BaseType::kVoid;
        } else {
            // Called both ways round, as the text may be on either side of the 0.
            refuseNullText(chosen, other);
            refuseNullText(other, chosen);
            fail(at(id).where,
                 "?: is supported on Strings, texts, structs, scalars and void calls, with "
                 "operands of one type or that convert to one: here " +
                     describeType(chosen) + " and " + describeType(other));
        }
        if (chosen.xvalue && other.xvalue) {
            fail(at(id).where,
                 "?: between two members of temporaries is not supported: declare the "
                 "temporaries first");
        }
        // For an object the const of either operand counts, since the result may be that one. A
        // value is a copy and needs none.
        type.isConst = lvalue && (chosen.type.isConst || other.type.isConst);
        Expression& result = at(id);
        result.type = type;
        result.lvalue = lvalue;
        if (!lvalue && type.isClass()) {
            result.writes = true;
        }
    }

    void requireOneClass(ExpressionId id) const {
        const Type& chosen = script_.at(script_.at(id).second).type;
        const Type& other = script_.at(script_.at(id).third).type;
        if (chosen.structure != other.structure || !chosen.isStruct() || !other.isStruct()) {
            fail(script_.at(id).where, "the operands of ?: must be of one type");
        }
    }

    // The pointer type of `c ? a : b` between pointers, texts and nullptr:
    // the pointers', const where either is.
    Type choicePointer(ExpressionId id) const {
        const Type& chosen = script_.at(script_.at(id).second).type;
        const Type& other = script_.at(script_.at(id).third).type;
        // The type comes from the first operand that is a pointer, and the loop then holds both
        // operands against it. With const char* p, c ? p : "x" is a const char*; with char* q it
        // is refused, as the text's characters are const.
        Type type = chosen.isPointer()  ? chosen.object()
                    : other.isPointer() ? other.object()
                                        : textPointer();
        for (const Type* operand : {&chosen, &other}) {
            const bool text = operand->base == BaseType::kText;
            if ((text && !(type.isText() && type.pointeeConst)) ||
                (operand->isPointer() &&
                 (operand->pointee != type.pointee || operand->structure != type.structure))) {
                fail(script_.at(id).where, "the operands of ?: must be of one type");
            }
            // Const on one side is enough: between an int* and a const int* the result is a const
            // int*, which promises no more than both allow.
            type.pointeeConst = type.pointeeConst || text || operand->pointeeConst;
        }
        type.isConst = false;
        return type;
    }

    // Whether ?: chooses between pointers (not only two nullptrs).
    static bool pointerChoice(const Type& chosen, const Type& other) {
        return pointsLike(chosen) && pointsLike(other) &&
               (chosen.base != BaseType::kNull || other.base != BaseType::kNull);
    }

    // `c ? "text" : 0`: the 0 is a null pointer, which printing would read.
    static void refuseNullText(const Expression& text, const Expression& beside) {
        if (text.type.base == BaseType::kText && beside.kind == ExpressionKind::kNumber &&
            beside.value == 0) {
            fail(beside.where,
                 "0 beside a text in ?: is a null pointer (const char*), which is not "
                 "supported: write \"\" for the empty text");
        }
    }

    void subscript(ExpressionId id) {
        value(at(id).first);
        value(at(id).second);
        if (at(at(id).first).type.isStruct()) {
            // The node carries no operator of its own, so the name is filled in for ownOperator,
            // which builds "operator[]" from it.
            at(id).op = "[]";
            ownOperator(id);
            return;
        }
        const Expression& object = at(at(id).first);
        if (object.type.isPointer() || object.type.base == BaseType::kText) {
            const Expression& index = at(at(id).second);
            // A char is accepted as an index here, as plain pointer arithmetic takes it.
            if (!index.type.isArithmetic() || index.type.base == BaseType::kBool) {
                fail(index.where, "an index must be a number");
            }
            refuseUnsequenced(id);
            pointedTo(id, object.type.isPointer() ? object.type : textPointer());
            return;
        }
        if (object.type.isArray()) {
            arrayElement(id);
            return;
        }
        if (!object.type.isString()) {
            fail(at(id).where, "[] is supported only on Strings and arrays");
        }
        requireIndex(at(at(id).second));
        Expression& result = at(id);
        result.type = Type{};
        result.type.base = BaseType::kChar;
        // A String that is not const gives the character itself, which can be assigned to. A const
        // one gives a copy of it, which requireScalarTarget explains when something tries.
        result.lvalue = !object.type.isConst;
        result.writes = true;
    }

    void arrayElement(ExpressionId id) {
        const Expression& array = at(at(id).first);
        const Expression& index = at(at(id).second);
        if (!index.type.isArithmetic() || index.type.base == BaseType::kBool ||
            index.type.base == BaseType::kChar) {
            fail(index.where, "an array's index must be a number");
        }
        // Only a literal can be compared with the extent here. For an array of 3, a[3] is refused
        // and a[i] is left to the run.
        if (index.kind == ExpressionKind::kNumber &&
            index.value >= static_cast<std::uint64_t>(array.type.extent)) {
            fail(index.where, "index " + asWritten(index) + " is out of bounds: the array holds " +
                                  std::to_string(array.type.extent) + " elements");
        }
        Expression& result = at(id);
        result.type = array.type.element();
        // An element has the value category of its array, so an element of an array in a temporary
        // is part of that temporary.
        result.lvalue = array.lvalue;
        result.xvalue = array.xvalue;
    }

    void getLength(ExpressionId id) {
        value(at(id).first);
        const Expression& object = at(at(id).first);
        if (!object.type.isString()) {
            fail(at(id).where, ".getLength() is supported only on Strings");
        }
        Expression& result = at(id);
        result.type = Type{};
        // The length has String's own type, so it can be used in braces for another length without
        // narrowing.
        result.type.base = BaseType::kUnsignedShort;
    }

    void memberAccess(ExpressionId id) {
        value(at(id).first);
        const Expression& object = at(at(id).first);
        if (object.type.isString()) {
            fail(at(id).where, quoted(at(id).name) +
                                   " is not supported after '.': of String's members, the "
                                   "subset calls getLength()");
        }
        if (!object.type.isStruct()) {
            fail(at(id).where, "'.' is supported only on structs and Strings");
        }
        const auto index = static_cast<std::size_t>(object.type.structure);
        const StructDefinition& definition = script_.structs[index];
        const auto found = membersNamed_[index].find(at(id).name);
        if (found == membersNamed_[index].end()) {
            fail(at(id).where,
                 std::string(definition.name) + " has no member " + quoted(at(id).name));
        }
        const Member& candidate =
            script_.members[rangeIndex(definition.firstMember, found->second)];
        // this->x is held to the same order of making as x alone, which memberOfThis checks, and
        // only for the object that is being made.
        if (object.kind == ExpressionKind::kThis && initialisingMember_ >= 0 &&
            found->second >= initialisingMember_) {
            fail(at(id).where, quoted(at(id).name) +
                                   " is used before it is made: " + std::string(definition.name) +
                                   "'s members are made in the order they are declared");
        }
        // Access is judged by the class being checked and not by the object, so a member function
        // may read the private members of another object of its class.
        if (candidate.access != MemberAccess::kPublic && class_ != object.type.structure) {
            fail(at(id).where,
                 quoted(at(id).name) + " is a " +
                     (candidate.access == MemberAccess::kPrivate ? "private" : "protected") +
                     " member of " + std::string(definition.name) +
                     ": only its class's own member functions may name it");
        }
        Expression& result = at(id);
        result.member = found->second;
        result.type = candidate.type;
        // A member of a const object is const, though its own type does not say so.
        result.type.isConst = candidate.type.isConst || object.type.isConst;
        result.lvalue = object.lvalue;
        // A member of a named object is an object, a member of a temporary is marked xvalue, and a
        // member of a moved object is moved itself. copyInitialise asks for a constructor in all
        // three cases.
        result.xvalue = !object.lvalue && !object.moved;
        result.moved = object.moved;
    }

    void assignment(ExpressionId id) {
        // The right operand goes first, which is the order C++17 evaluates them in. The two are
        // therefore sequenced, and no search for clashing accesses is made between them.
        value(at(id).second);
        value(at(id).first);
        const Expression& target = at(at(id).first);
        const Location where = at(id).where;
        if (target.type.isArray()) {
            fail(where, "arrays cannot be assigned: assign their elements one by one");
        }
        if (target.type.isString()) {
            requireAssignableString(target, "assigned to");
            requireString(at(id).second, "the right operand of =");
        } else if (target.type.isStruct()) {
            requireModifiable(target, where, "=");
            const StructDefinition& definition = *classOf(target.type);
            // The class's assignments are the copy and, where it has one, the move. The right
            // operand's value category chooses between them, or it converts to what they take.
            const Choice choice = choose(script_, definition.assignments, {at(id).second}, false);
            if (choice.function < 0) {
                fail(at(at(id).second).where,
                     "the right operand of = must be " + article(std::string(definition.name)) +
                         ", not " + describeType(at(at(id).second)) +
                         (choice.ambiguous ? ": the assignments fit it equally well" : ""));
            }
            const Function& assignment =
                script_.functions[static_cast<std::size_t>(choice.function)];
            requireCallable(assignment, where);
            noteCode(choice.function);
            // The declaration's index is stored, which may be one that C++ declares and that has
            // no body.
            at(id).function = choice.function;
            bindReference(parameter(assignment, 0).type, at(id).second, "the right operand of =");
        } else if (target.type.isScalar()) {
            requireScalarTarget(target, where, "=");
            scalarInitialise(target.type, at(id).second, false, "the right operand of =");
        } else {
            fail(where,
                 "only Strings, structs, scalars and characters of Strings can be "
                 "assigned to");
        }
        Expression& result = at(id);
        result.type = target.type.object();
        result.lvalue = true;
        // Assigning a String or a struct leaves lines in the trace; assigning a number does not by
        // itself.
        result.writes = result.writes || target.type.isClass();
    }

    void requireScalarTarget(const Expression& target, Location where,
                             const std::string& op) const {
        // The copy of a character would be refused below as well, but this says where it comes
        // from: the String is const.
        if (!target.lvalue && target.kind == ExpressionKind::kSubscript) {
            fail(target.where,
                 "this character is a copy: a const String's read-only subscript returns a "
                 "char, which cannot be assigned to");
        }
        requireModifiable(target, where, op);
    }

    void compound(ExpressionId id) {
        // As with =, the right operand is evaluated first in C++17, and the program's own operator
        // is tried before the built-in meanings.
        value(at(id).second);
        value(at(id).first);
        if (ownOperator(id)) {
            return;
        }
        const Expression& target = at(at(id).first);
        const std::string op(at(id).op);
        if (target.type.isString()) {
            if (op != "+=") {
                fail(at(id).where, "String has no operator" + op);
            }
            requireAssignableString(target, "appended to");
            requireString(at(id).second, "the right operand of +=");
            Expression& result = at(id);
            result.type = Type{};
            result.type.base = BaseType::kVoid;  // String's += returns nothing
            result.writes = true;
            return;
        }
        if (!target.type.isScalar()) {
            fail(at(id).where, "only Strings and scalars can be changed with " + op);
        }
        requireScalarTarget(target, at(id).where, op);
        const Expression& right = at(at(id).second);
        // A pointer moves by whole elements, so adding and taking away make sense and *= and the
        // like do not.
        if (target.type.isPointer() && (op != "+=" && op != "-=")) {
            fail(at(id).where, op + " does not take a pointer: it moves by += and -=");
        }
        if (target.type.isPointer() &&
            (!right.type.isArithmetic() || right.type.base == BaseType::kBool)) {
            fail(right.where, "a pointer moves by a number, not " + describeType(right));
        }
        if (!right.type.isArithmetic() && target.type.isArithmetic()) {
            fail(right.where,
                 "the right operand of " + op + " must be a number, not " + describeType(right));
        }
        if (!right.type.isScalar()) {
            fail(right.where,
                 "the right operand of " + op + " must be a number, not " + describeType(right));
        }
        if (target.type.base == BaseType::kBool) {
            fail(at(id).where, op + " on a bool is not supported");
        }
        Expression& result = at(id);
        // The result is the target itself, so (n += 2) can be changed again.
        result.type = target.type.object();
        result.lvalue = true;
    }

    void requireAssignableString(const Expression& target, const std::string& what) const {
        if (!target.lvalue) {
            fail(target.where,
                 "a temporary String cannot be " + what + " in the subset: only named Strings can");
        }
        // The const of the function is told apart from that of the object, as requireModifiable
        // does for scalars.
        if (target.type.isConst && constThis_ && isOfThis(target)) {
            fail(target.where, "this member function is const, so *this and its members are: " +
                                   stringName(target) + " cannot be " + what);
        }
        if (target.type.isConst) {
            fail(target.where, stringName(target) + " is const: it cannot be " + what);
        }
    }

    // ---- Unsequenced accesses

    // Refuses a change of a scalar in one operand of `id`, whose operands C++
    // leaves unsequenced, with a change or a read of the same scalar in the
    // other; where the two may be one scalar only as it runs (a reference, an
    // index not constant), `id` compares them as it runs.
    void refuseUnsequenced(ExpressionId id) {
        std::vector<ScalarAccess> left;
        std::vector<ScalarAccess> right;
        // Both lists are made with the operands' values read, as the operator uses them. In i++ +
        // i the left list holds a change of i and the right one a read of it, which is the same
        // slot, so the expression is refused.
        accesses(at(id).first, true, left);
        accesses(at(id).second, true, right);
        for (const ScalarAccess& first : left) {
            for (const ScalarAccess& second : right) {
                // Two reads do no harm in any order; one change is enough to make the pair matter.
                if (!first.change && !second.change) {
                    continue;
                }
                switch (overlap(*first.designator, *second.designator)) {
                    case Overlap::kNone:
                        break;
                    case Overlap::kMaybe:
                        // With a[i]++ + a[j] nothing can be said until i and j are known, so the
                        // expression is marked and the comparison is left to the run. The loop
                        // goes on, as a later pair may still be a certain clash.
                        at(id).unsequencedAtRun = true;
                        break;
                    case Overlap::kSame:
                        throw unsequencedAccesses(first, second, at(id), script_);
                }
            }
        }
    }

    // Adds to `found` the scalars that evaluating `id` changes, and those it
    // reads, its own value among them if `read`; not those its calls' bodies
    // change or read, which C++ sequences with the caller's evaluations.
    void accesses(ExpressionId id, bool read, std::vector<ScalarAccess>& found) {
        const Expression& expression = at(id);
        // Only a scalar that is an object can be read in this sense; a value has been made
        // already. read is false where the operand is merely designated, as on the left of an
        // assignment.
        const bool scalarRead = read && expression.lvalue && expression.type.isScalar();
        switch (expression.kind) {
            case ExpressionKind::kName:
                if (scalarRead && !expression.isStream) {
                    // The pointer goes to the node in the script, so the list is good for as long
                    // as the script's expressions stay where they are. The checker adds none.
                    found.push_back({&expression, false, expression.where});
                }
                return;
            case ExpressionKind::kCout:
            case ExpressionKind::kEndl:
            case ExpressionKind::kText:
            case ExpressionKind::kCharacter:
            case ExpressionKind::kNumber:
            case ExpressionKind::kBoolean:
            case ExpressionKind::kNull:
            case ExpressionKind::kBraces:
            case ExpressionKind::kThis:
            case ExpressionKind::kThisPointer:
                return;
            case ExpressionKind::kMove:
                accesses(expression.first, read, found);
                return;
            case ExpressionKind::kNew:
                if (expression.first != ExpressionId::kNone) {
                    accesses(expression.first, true, found);
                }
                for (int i = 0; i < expression.argumentCount; ++i) {
                    accesses(script_.argument(expression.firstArgument, i), true, found);
                }
                return;
            case ExpressionKind::kDelete:
                accesses(expression.first, true, found);
                return;
            case ExpressionKind::kSwap:
                swapAccesses(expression, found);
                return;
            case ExpressionKind::kConstruct:
                for (int i = 0; i < expression.argumentCount; ++i) {
                    accesses(script_.argument(expression.firstArgument, i), true, found);
                }
                return;
            case ExpressionKind::kCall: {
                const Function& function =
                    script_.functions[static_cast<std::size_t>(expression.function)];
                if (expression.first != ExpressionId::kNone) {
                    accesses(expression.first, false, found);
                }
                for (int i = 0; i < expression.argumentCount; ++i) {
                    // A parameter that is a reference takes the object and does not read it, so
                    // f(n) with int& adds no read here, while by value it does.
                    accesses(script_.argument(expression.firstArgument, i),
                             !parameter(function, i).type.isReference, found);
                }
                return;
            }
            case ExpressionKind::kUnary:
            case ExpressionKind::kPostfix:
                unaryAccesses(id, scalarRead, found);
                return;
            case ExpressionKind::kBinary:
                // The left operand of << is the stream, which is designated and not read as a
                // scalar.
                accesses(expression.first, expression.operation != Operator::kShift, found);
                accesses(expression.second, true, found);
                return;
            case ExpressionKind::kConditional:
                accesses(expression.first, true, found);
                // If the whole gives an object, its operands are read only when the whole is. If
                // it gives a value, the chosen operand is read to make it.
                accesses(expression.second, !expression.lvalue || read, found);
                accesses(expression.third, !expression.lvalue || read, found);
                return;
            case ExpressionKind::kSubscript:
            case ExpressionKind::kMember:
            case ExpressionKind::kGetLength:
                // Naming a part does not read the whole, but the index is a value and is read. The
                // part itself follows as an access of its own where it is a scalar that is read.
                accesses(expression.first, false, found);
                if (expression.kind == ExpressionKind::kSubscript) {
                    accesses(expression.second, true, found);
                }
                if (scalarRead && expression.kind != ExpressionKind::kGetLength) {
                    found.push_back({&expression, false, expression.where});
                }
                return;
            case ExpressionKind::kAssign:
            case ExpressionKind::kCompound:
                accesses(expression.second, true, found);
                // For a scalar the assignment is a change of its target. A String or a struct is
                // no scalar, so only the accesses made in naming it are gathered.
                if (at(expression.first).type.isScalar()) {
                    changes(id, found);
                } else {
                    accesses(expression.first, false, found);
                }
                return;
        }
    }

    // The accesses of std::swap of two scalars: it changes both.
    // accesses() of an operator of one operand; `scalarRead`: its own value is read.
    void unaryAccesses(ExpressionId id, bool scalarRead, std::vector<ScalarAccess>& found) {
        const Expression& expression = at(id);
        // These two change their operand and are gathered like an assignment; the rest only read
        // or designate it.
        if (expression.operation == Operator::kIncrement ||
            expression.operation == Operator::kDecrement) {
            changes(id, found);
            return;
        }
        // &x evaluates x without reading it; *p reads p, then what it points to.
        accesses(expression.first, expression.operation != Operator::kAddress, found);
        if (expression.operation == Operator::kIndirection && scalarRead) {
            found.push_back({&expression, false, expression.where});
        }
    }

    void swapAccesses(const Expression& swap, std::vector<ScalarAccess>& found) {
        if (!at(swap.first).type.isScalar()) {
            return;
        }
        for (const ExpressionId operand : {swap.first, swap.second}) {
            // The operands are designated first and then changed, and the place noted for the
            // change is that of the whole call.
            accesses(operand, false, found);
            found.push_back({&at(operand), true, swap.where});
        }
    }

    // The accesses of `id`, which changes its scalar operand: ++, --, = or op=.
    void changes(ExpressionId id, std::vector<ScalarAccess>& found) {
        const Expression& expression = at(id);
        // The operand is taken as designated and not as read, as the read that belongs to ++ or +=
        // is sequenced with its own change. What the operand's parts do, such as an index, is
        // gathered.
        accesses(expression.first, false, found);
        found.push_back({&at(expression.first), true, expression.where});
    }

    // Where a designated scalar is: within a variable (a slot, or -1 where a
    // call or ?: designates it), by the members, elements and characters
    // taken from it (each index, or -1 for one known only as it runs).
    struct Place {
        // A place can be compared only when its slot is known. For a.b[2] the slot is that of a
        // and the steps are the index of b and then 2.
        int slot = -1;
        bool reference = false;  // the slot is a reference's, which may name any variable
        std::vector<std::int64_t> steps;
    };

    Place place(const Expression& designator) const {
        Place found;
        if (designator.kind == ExpressionKind::kName && designator.member >= 0) {
            // No slot is set, so overlap cannot rule out a clash with anything of the same type.
            found.reference = true;  // a member of *this, which may be any object's
            found.steps.push_back(designator.member);
        } else if (designator.kind == ExpressionKind::kName) {
            found.slot = designator.slot;
            found.reference = slotTypes_[static_cast<std::size_t>(designator.slot)].isReference;
        } else if (designator.kind == ExpressionKind::kMember) {
            found = place(script_.at(designator.first));
            found.steps.push_back(designator.member);
        } else if (designator.kind == ExpressionKind::kSubscript) {
            found = place(script_.at(designator.first));
            const Expression& index = script_.at(designator.second);
            // Only a literal index is known; -1 for the others is no index that could be written,
            // so it cannot be mixed up with one.
            found.steps.push_back(index.kind == ExpressionKind::kNumber
                                      ? static_cast<std::int64_t>(index.value)
                                      : -1);
        } else if (designator.kind == ExpressionKind::kUnary &&
                   designator.operation == Operator::kIndirection) {
            found.reference = true;  // what a pointer points to, which may be any object
        } else if (designator.kind == ExpressionKind::kUnary ||
                   designator.kind == ExpressionKind::kAssign ||
                   designator.kind == ExpressionKind::kCompound) {
            found = place(script_.at(designator.first));  // ++n, n = v and n += v are n
        }
        return found;
    }

    enum class Overlap { kNone, kSame, kMaybe };

    // Whether two designators designate one scalar: surely, surely not, or
    // perhaps, as only the run can tell.
    Overlap overlap(const Expression& a, const Expression& b) const {
        // A scalar is accessed here by its own type, so two designators of different types are not
        // the same one. This settles most pairs before their places are worked out.
        if (a.type.base != b.type.base) {
            return Overlap::kNone;
        }
        const Place first = place(a);
        const Place second = place(b);
        // Two variables that are not references are different objects. Once a reference is among
        // them, or one side has no slot, the two may meet.
        if (first.slot < 0 || second.slot < 0 ||
            (first.slot != second.slot && (first.reference || second.reference))) {
            return Overlap::kMaybe;
        }
        if (first.slot != second.slot) {
            return Overlap::kNone;
        }
        Overlap overlap = Overlap::kSame;
        // The steps are compared from the outside in. a[0] and a[1] part at the first step, and
        // a[i] beside a[0] stays a perhaps. For a[i][0] and a[j][1] the first step is open but the
        // second differs, so they cannot meet, which is why the loop goes on after an unknown
        // step.
        for (std::size_t i = 0; i < first.steps.size() && i < second.steps.size(); ++i) {
            if (first.steps[i] < 0 || second.steps[i] < 0) {
                overlap = Overlap::kMaybe;
            } else if (first.steps[i] != second.steps[i]) {
                return Overlap::kNone;
            }
        }
        return overlap;
    }

    // The checker keeps references to both, so the script and the errors must outlive it; check()
    // makes one for the length of a single call.
    Script& script_;
    ScriptErrors& errors_;
    std::unordered_map<std::string_view, std::vector<int>> functionsNamed_;
    std::unordered_map<std::string_view, int> structsNamed_;
    // Each struct's members by name, indexed as Script::structs.
    std::vector<std::unordered_map<std::string_view, int>> membersNamed_;
    // What constMemberWithoutValue found, by struct and constness (struct * 2 + isConst).
    mutable std::unordered_map<std::size_t, const Member*> constMembers_;
    // These two go together: the sum runs through the whole function, and the flag keeps it from
    // being refused more than once.
    std::uint64_t frameBytes_ = 0;  // of the function being checked, as holdOnStack counts them
    bool frameRefused_ = false;
    // The stacks here and the lists in scopes_ describe the same declarations from two sides, by
    // name and by block, so declare and closeScope change both.
    std::unordered_map<std::string_view, std::vector<Binding>> bindings_;
    std::vector<std::vector<std::string_view>> scopes_;
    std::vector<Type> slotTypes_;
    // The value of each slot that is a const scalar declared with a constant
    // expression, as C++ lets constant expressions read it.
    std::vector<std::optional<std::int64_t>> slotConstants_;
    std::vector<bool> slotStatic_;  // whether each slot names an object of static storage
    // The objects at namespace scope by name, and the slot of each object of
    // static storage the function being checked names, by its Script::statics index.
    std::unordered_map<std::string_view, int> namespaceObjects_;
    std::unordered_map<int, int> staticSlots_;
    // The value of each const scalar at namespace scope given a constant expression.
    std::unordered_map<int, std::optional<std::int64_t>> staticConstants_;
    // The slots main's body begins with: those of the initialisers at
    // namespace scope, and the stack they hold.
    using SlotContext =
        std::tuple<std::vector<Type>, std::vector<std::optional<std::int64_t>>, std::vector<bool>,
                   std::vector<int>, std::unordered_map<int, int>, std::uint64_t>;
    std::optional<SlotContext> namespaceContext_;
    bool namespacePass_ = false;  // checking the initialisers at namespace scope
    // The operands of == and !=, where an address the run does not follow may stand.
    std::set<ExpressionId> comparedAddresses_;
    // A return of the function being checked, with the slot of the named
    // local it returns (-1 for anything else) and the scopes open around it.
    struct ReturnSite {
        StatementId statement = StatementId::kNone;
        int slot = -1;
        // cppcheck-suppress unusedStructMember ; read by findElidedReturns(), above
        std::vector<int> openScopes;
    };
    std::vector<ReturnSite> returns_;
    // The open for loops, innermost last: the depth of the scope of each
    // one's first clause, and of its body's outermost block.
    struct ForScopes {
        // Both are depths as scopes_.size() gives them and not ids, since declare compares them
        // with the depths kept in bindings.
        std::size_t init = 0;
        std::size_t body = 0;
    };
    std::vector<ForScopes> forScopes_;
    std::vector<int> scopeIds_;    // the open scopes, outermost first
    std::vector<int> slotScopes_;  // the scope each slot is declared in
    int nextScopeId_ = 0;
    int outermostScope_ = 0;
    StatementId statement_ = StatementId::kNone;
    int function_ = 0;
    // The class whose member is being checked, -1 for none; whether its
    // *this is const; the member being initialised, by a constructor or its
    // own initialiser, which may not read those declared after it.
    int class_ = -1;
    bool constThis_ = false;
    int initialisingMember_ = -1;
    // Each class's member functions declared in it, by name, indexed as Script::structs.
    std::vector<std::unordered_map<std::string_view, std::vector<int>>> memberFunctions_;
    // The default arguments checked, by ExpressionId.
    std::unordered_set<int> checkedDefaults_;
    // Why C++ defines each of the deleted special members it defaults as deleted.
    std::unordered_map<int, std::string> deletedBecause_;
    // The depth of loops around the statement being checked; break and continue are accepted while
    // it is above 0.
    int loops_ = 0;
    // The slot whose initialiser is being checked, or -1. No slot has that number, so the
    // comparisons in name() and namespaceObject() fail outside an initialiser.
    int initialising_ = -1;
    // These three are gathered while the expressions of a statement are checked and copied to the
    // statement afterwards. The first tells of an order the compiler may choose, the second of one
    // that C++ leaves open but g++ and clang agree on, and the third of calls of the program's
    // code.
    bool sensitive_ = false;
    bool builtinOrder_ = false;
    bool callsInside_ = false;
};

}  // namespace

// The script is changed in place, and refusals are added to errors up to its limit instead of
// being thrown. A caller has to look at errors before using the script, since parts that were
// refused are only half filled in.
void check(Script& script, ScriptErrors& errors) { Checker(script, errors).run(); }

ScriptError unsequencedAccesses(const ScalarAccess& first, const ScalarAccess& second,
                                const Expression& unsequenced, const Script& script) {
    const bool both = first.change && second.change;
    // The place reported is that of a change. If both accesses are changes it is the later one in
    // the text, as in i++ + i++, where the message stands at the second and points back to the
    // first; in n++ + n it stands at n++ and points to the read.
    const bool secondHere = both ? second.where.offset > first.where.offset : second.change;
    const ScalarAccess& here = secondHere ? second : first;
    const ScalarAccess& other = secondHere ? first : second;
    const std::string named = scalarNamed(*here.designator, script);
    const std::string otherNamed = scalarNamed(*other.designator, script);
    // The second name is added only where it differs, which happens when one scalar is reached in
    // two ways, such as a variable and a reference to it.
    const std::string as = otherNamed == named ? "" : ", as " + otherNamed + ",";
    return ScriptError(here.where, named + " is changed here and" + as + (both ? "" : " read") +
                                       " at " + placeOf(other.where) +
                                       ", in the other operand of " + std::string(unsequenced.op) +
                                       ": the two are unsequenced, which is undefined "
                                       "behaviour in C++");
}

Layout layoutOf(const Script& script, const Type& type) {
    // A reference is laid out as the pointer it is in a struct, 8 bytes aligned to 8, whatever it
    // refers to, so the test comes before that of arrays.
    if (type.isReference) {
        return {8, 8, 0};
    }
    if (type.isArray()) {
        const Layout element = layoutOf(script, type.element());
        const auto extent = static_cast<std::uint64_t>(type.extent);
        // An int[3] takes 4 * 3 = 12 bytes, keeps the alignment of 4 and has (0 + 1) * 3 = 3
        // parts, as each element counts as one beside the parts inside it. Both products saturate,
        // so a huge array gives kNoLayout and not a small number.
        return {sizeProduct(element.bytes, extent), element.alignment,
                sizeProduct(sizeSum(element.parts, 1), extent)};
    }
    switch (type.base) {
        case BaseType::kString:
            // Its unsigned short length and its char* buffer.
            return {16, 8, 0};
        case BaseType::kInt:
            return {4, 4, 0};
        case BaseType::kBool:
        case BaseType::kChar:
            return {1, 1, 0};
        case BaseType::kUnsignedShort:
            return {2, 2, 0};
        case BaseType::kPointer:
            return {8, 8, 0};
        case BaseType::kStruct:
            // The layout is read and not worked out here, so declareStruct must have run for this
            // struct before anything asks for its size.
            return script.structs[static_cast<std::size_t>(type.structure)].layout;
        case BaseType::kVoid:
        case BaseType::kText:
        case BaseType::kStream:
        case BaseType::kEndl:
        case BaseType::kNull:
        case BaseType::kNothing:
            break;
    }
    // Types without storage take no bytes, but their alignment is 1 and not 0, as aligned()
    // divides by it.
    return {0, 1, 0};
}

}  // namespace explore
