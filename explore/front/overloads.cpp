// SPDX-License-Identifier: MIT
#include <explore/front/overloads.h>

#include <cstddef>
#include <utility>

namespace explore {
namespace {

// Scores how each argument fits a parameter and picks the function that beats its rivals on those
// scores. choose and chooseOperator collect the candidates that fit, with a list of Conversions
// for each, and best ranks them pair by pair through better and compare. convert settles
// references and leaves values to convertValue, which may call choose again for a struct's
// constructors; that inner call forbids a further user-defined conversion, which ends the
// recursion. No state is kept between calls, and the arguments' types must be set already. Const
// is left out of sameObjectType because convert weighs it separately.
bool sameObjectType(const Type& a, const Type& b) {
    return a.base == b.base && a.structure == b.structure && a.extent == b.extent &&
           a.pointee == b.pointee;
}

Conversion ranked(Rank rank) {
    Conversion conversion;
    conversion.rank = rank;
    return conversion;
}

// An argument of `from` converted to the scalar `to`: a pointer from a text
// (decaying to the pointer to its first character, an exact match) or
// nullptr, a number, a character or a bool from another.
Conversion convertScalar(const Type& from, const Type& to) {
    if (to.isPointer()) {
        // A text decays to a pointer to its first character; a pointer may
        // gain const: both exact matches.
        const bool text =
            from.base == BaseType::kText && to.pointee == BaseType::kChar && to.pointeeConst;
        const bool pointer = from.isPointer() && from.pointee == to.pointee &&
                             from.structure == to.structure &&
                             (to.pointeeConst || !from.pointeeConst);
        if (text || pointer) {
            return ranked(Rank::kExact);
        }
        return from.base == BaseType::kNull ? ranked(Rank::kConversion) : Conversion{};
    }
    if (from.isArithmetic()) {
        if (from.base == to.base) {
            return ranked(Rank::kExact);
        }
        // A promotion ranks above a conversion, so with T(int) and T(bool) a char argument picks
        // T(int): kPromotion against kConversion.
        return ranked(to.base == BaseType::kInt ? Rank::kPromotion : Rank::kConversion);
    }
    if (from.isText() && to.base == BaseType::kBool) {
        Conversion conversion = ranked(Rank::kConversion);
        conversion.textToBool = true;
        return conversion;
    }
    return {};
}

// `argument` converted to an object of `to` (no reference).
Conversion convertValue(const Script& script, const Type& to, ExpressionId id, bool userDefined) {
    const Expression& argument = script.at(id);
    const Type& from = argument.type;
    if (to.isArray()) {
        return {};
    }
    if (to.isScalar()) {
        return convertScalar(from, to);
    }
    if (sameObjectType(from, to)) {
        return ranked(Rank::kExact);
    }
    if (!userDefined) {
        return {};
    }
    if (to.isString()) {
        return from.isText() || from.base == BaseType::kNull ? ranked(Rank::kUserDefined)
                                                             : Conversion{};
    }
    if (!to.isStruct()) {
        return {};
    }
    const StructDefinition& target = script.structs[static_cast<std::size_t>(to.structure)];
    // The argument is offered as a copy-initialisation, so explicit constructors drop out, and the
    // last false stops the constructor's own parameter from being reached through yet another
    // constructor.
    const Choice choice = choose(script, target.constructors, {id}, true, false);
    Conversion conversion;
    // An ambiguous choice still ranks as kUserDefined, with converter -1. The outer function stays
    // viable and the flag carries the ambiguity on, instead of the argument seeming to have no
    // conversion.
    if (choice.function >= 0 || choice.ambiguous) {
        conversion.rank = Rank::kUserDefined;
        conversion.converter = choice.function;
        conversion.ambiguous = choice.ambiguous;
    }
    return conversion;
}

// -1 if `a` is the better conversion, 1 if `b` is, 0 if neither ([over.ics.rank]).
int compare(const Conversion& a, const Conversion& b) {
    if (a.rank != b.rank) {
        return a.rank < b.rank ? -1 : 1;
    }
    // Two sequences through different constructors have no order between them. Through the same
    // one, the reference rules below may still decide.
    if (a.rank == Rank::kUserDefined && a.converter != b.converter) {
        return 0;
    }
    // Both sides must be references for this rule and the next. An overload taking T and one
    // taking const T& compare as 0, so neither wins by that difference.
    if (a.reference && b.reference && a.rvalueReference != b.rvalueReference) {
        return a.rvalueReference ? -1 : 1;
    }
    if (a.binds && b.binds && a.addsConst != b.addsConst) {
        return a.addsConst ? 1 : -1;
    }
    return 0;
}

struct Viable {
    int function = -1;
    std::vector<Conversion> conversions;
};

// Whether `a` is a better function than `b`: no conversion worse, one better.
bool better(const Viable& a, const Viable& b) {
    // Equal lists beat neither way, as `some` stays false. With no arguments, T() and T(int = 0)
    // both have empty lists, so a call that fits both is ambiguous.
    bool some = false;
    for (std::size_t i = 0; i < a.conversions.size(); ++i) {
        const int order = compare(a.conversions[i], b.conversions[i]);
        if (order > 0) {
            return false;
        }
        some = some || order < 0;
    }
    return some;
}

}  // namespace

bool takes(const Script& script, const Function& function, std::size_t count) {
    const auto given = static_cast<int>(count);
    if (given > function.parameterCount) {
        return false;
    }
    for (int i = given; i < function.parameterCount; ++i) {
        if (script.parameters[rangeIndex(function.firstParameter, i)].defaultArgument ==
            ExpressionId::kNone) {
            return false;
        }
    }
    return true;
}

Conversion convert(const Script& script, const Type& parameter, ExpressionId argument,
                   bool userDefined) {
    if (!parameter.isReference) {
        return convertValue(script, parameter, argument, userDefined);
    }
    const Expression& given = script.at(argument);
    const Type to = parameter.object();
    // An rvalue: a temporary, or an object to move from.
    const bool rvalue = !given.lvalue || given.moved;
    Conversion conversion;
    if (sameObjectType(given.type, to)) {
        // An rvalue reference needs an rvalue and may not drop its const. A const lvalue reference
        // takes anything of the type, and a plain T& needs a non-const lvalue that is not being
        // moved from.
        const bool fits = parameter.isRvalue ? rvalue && !(given.type.isConst && !to.isConst)
                                             : to.isConst || (!rvalue && !given.type.isConst);
        if (!fits) {
            return {};
        }
        conversion = ranked(Rank::kExact);
        conversion.binds = true;
        conversion.addsConst = to.isConst && !given.type.isConst;
    } else if (to.isConst || parameter.isRvalue) {
        // A const or rvalue reference binds to a temporary made from the argument.
        conversion = convertValue(script, to, argument, userDefined);
    }
    conversion.reference = true;
    conversion.rvalueReference = parameter.isRvalue;
    return conversion;
}

namespace {

// The one of `viable` better than every other, or why there is none.
Choice best(const std::vector<Viable>& viable) {
    Choice choice;
    for (const Viable& candidate : viable) {
        bool best = true;
        bool beaten = false;
        for (const Viable& other : viable) {
            if (&other != &candidate) {
                best = best && better(candidate, other);
                beaten = beaten || better(other, candidate);
            }
        }
        // A lone candidate has no rival and wins at once. choice.best is still empty here, since a
        // winner beats every earlier candidate and a beaten one is not listed.
        if (best) {
            choice.function = candidate.function;
            choice.conversions = candidate.conversions;
            return choice;
        }
        if (!beaten) {
            choice.best.push_back(candidate.function);
        }
    }
    choice.ambiguous = viable.size() > 1;
    return choice;
}

}  // namespace

Choice chooseOperator(const Script& script, const std::vector<int>& candidates, ExpressionId left,
                      ExpressionId right) {
    std::vector<Viable> viable;
    const Type& object = script.at(left).type;
    // The member's owner is not compared with the class of `left`, so the caller must pass members
    // of that class only.
    for (const int index : candidates) {
        const Function& function = script.functions[static_cast<std::size_t>(index)];
        const bool member = function.owner >= 0;
        if (function.parameterCount != (member ? 1 : 2)) {
            continue;
        }
        Viable candidate{index, {}};
        if (member) {
            if (object.isConst && !function.isConst) {
                continue;  // its object would lose its const
            }
            // The object is scored like a reference parameter. Of a const and a non-const member
            // on a non-const object, the const one gets addsConst and loses if the right operands
            // tie.
            Conversion self = ranked(Rank::kExact);
            self.binds = true;
            self.reference = true;
            self.addsConst = function.isConst && !object.isConst;
            candidate.conversions.push_back(self);
        } else {
            candidate.conversions.push_back(convert(
                script, script.parameters[rangeIndex(function.firstParameter, 0)].type, left));
        }
        candidate.conversions.push_back(convert(
            script, script.parameters[rangeIndex(function.firstParameter, member ? 0 : 1)].type,
            right));
        if (candidate.conversions.front().rank != Rank::kNone &&
            candidate.conversions.back().rank != Rank::kNone) {
            viable.push_back(std::move(candidate));
        }
    }
    return best(viable);
}

Choice choose(const Script& script, const std::vector<int>& candidates,
              const std::vector<ExpressionId>& arguments, bool convertingOnly, bool userDefined) {
    std::vector<Viable> viable;
    for (const int index : candidates) {
        const Function& function = script.functions[static_cast<std::size_t>(index)];
        if ((convertingOnly && function.isExplicit) || !takes(script, function, arguments.size())) {
            continue;
        }
        Viable candidate{index, {}};
        bool fits = true;
        // The loop ends at the first argument that cannot convert and the candidate is dropped.
        // Those that reach best have one conversion per argument, as better needs when it walks
        // two lists by one index.
        for (std::size_t i = 0; i < arguments.size() && fits; ++i) {
            const Parameter& parameter =
                script.parameters[rangeIndex(function.firstParameter, static_cast<int>(i))];
            candidate.conversions.push_back(
                convert(script, parameter.type, arguments[i], userDefined));
            fits = candidate.conversions.back().rank != Rank::kNone;
        }
        if (fits) {
            viable.push_back(std::move(candidate));
        }
    }
    return best(viable);
}

}  // namespace explore
