/*
 * Evaluates the text conditions of actors. EvaluateCondition cuts the text at blanks, gathers up
 * to three words for a statement and, at a connector or at the end, hands them to the source's
 * EvaluateVariable and folds the answer into a running result. EvaluateVariable tries an action
 * keyword first, then the actor's own variables, and passes the rest to the level. Statements are
 * not skipped once the result is settled, so the side effects of a test happen either way.
 */
#include "hst/world/hst_condition.h"

#include "core/log.h"
#include "hst/world/hst_action_factory.h"

namespace hst {

namespace {

// name[params]: the name up to the first "[", the parameters up to the last "]".
void SplitVariableName(const std::string& variable, std::string& name, std::string& params)
{
    // "check_flag[a[b]]" gives the name check_flag and the parameters a[b]. Without a closing
    // bracket everything after the opening one counts, so "check_flag[lamp" still gives lamp.
    params.clear();
    const size_t open = variable.find('[');
    name = variable.substr(0, open);
    if (open == std::string::npos) return;
    size_t close = variable.rfind(']');
    if (close == std::string::npos || close < open) close = variable.size();
    params = variable.substr(open + 1, close - open - 1);
}

// The comparing variables take "=" or "!=" and a constant, which may be empty.
bool OperatorIsValid(const std::string& op, const std::string& constant, const char* what)
{
    if (op == "=" || op == "!=") return true;
    LOG_MSG(MSG_BADDATA) << what << " evaluation requires operator (= or !=) and constant. One or both are blank ("
                         << op << constant << ")";
    return false;
}

bool NameMatches(const std::string& value, const std::string& op, const std::string& constant)
{
    // With value happy, operator != and constant sad both sides are false, so the answer is true.
    // Anything but "=" acts as "!=" here, so OperatorIsValid has to come first.
    return (value == constant) == (op == "=");
}

bool WarnNotCustomer(HSTVariableSource& source, const char* what)
{
    // The false returned here goes straight out as the statement's answer, so for a non-customer
    // both is_seated and !is_seated are false.
    LOG_MSG(MSG_WARNING) << "Evaluating " << what << " for actor " << source.GetRecordName()
                         << " who isn't a customer. ";
    return false;
}

// The first statement has no connector yet and sets the result alone. There is no precedence:
// "true or false and false" is taken as (true or false) and false, which is false.
bool Combine(bool result, bool value, const std::string& connector)
{
    if (connector == "or") return result || value;
    if (connector == "and") return result && value;
    return value;
}

} // namespace

bool HSTVariableSource::EvaluateVariable(const std::string& variable, const std::string& op,
                                         const std::string& constant)
{
    if (variable.empty()) {
        LOG_MSG(MSG_BADDATA) << "Eval variable is blank! Returning false.";
        return false;
    }
    std::string name;
    std::string params;
    SplitVariableName(variable, name, params);
    // The empty test guards substr(1), which throws on an empty text; the name is empty when the
    // variable starts with a bracket.
    if (!name.empty() && (IsActionName(name) || IsActionName(std::string_view(name).substr(1)))) {
        const bool negate = name[0] == '!';
        bool value = false;
        // A test that could not be made falls through, so the word still gets its chance as a
        // variable below.
        if (TestAction(negate ? name.substr(1) : name, params, value)) return value != negate;
    }

    // From here on the whole text is compared, brackets included, so these variables take no
    // parameters.
    if (variable == "state") {
        return OperatorIsValid(op, constant, "State") && NameMatches(GetStateName(), op, constant);
    }
    if (variable == "customer_group_state") {
        if (!OperatorIsValid(op, constant, "Group state")) return false;
        if (!HasCustomerGroup()) return WarnNotCustomer(*this, "group state logic");
        return NameMatches(GetCustomerGroupState(), op, constant);
    }
    if (variable == "queue_empty") return IsQueueEmpty();
    if (variable == "!queue_empty") return !IsQueueEmpty();
    if (variable == "queue_empty_i") return IsQueueEmptyOfCallbacks();
    if (variable == "!queue_empty_i") return !IsQueueEmptyOfCallbacks();
    if (variable == "is_seated" || variable == "!is_seated") {
        if (!HasCustomerGroup()) return WarnNotCustomer(*this, "is_seated");
        // Without the leading "!" the right side is true and the answer passes unchanged; with it
        // the answer is inverted.
        return IsSeated() == (variable[0] != '!');
    }
    if (variable == "is_primary_customer" || variable == "!is_primary_customer") {
        if (!HasCustomerGroup()) return WarnNotCustomer(*this, "is_primary_customer");
        return IsPrimaryCustomer() == (variable[0] != '!');
    }
    if (variable == "refill_hasitems" || variable == "!refill_has_items") {
        int32_t count = 0;
        if (!GetRefillItemCount(count)) {
            LOG_MSG(MSG_WARNING) << "In evaluation of prop refill state, there was no referenced prop!";
            return false;
        }
        return (count >= 1) == (variable[0] != '!');
    }
    if (variable == "prop_state") {
        if (!OperatorIsValid(op, constant, "Prop state")) return false;
        std::string state;
        if (!GetReferencedPropState(state)) {
            if (HasCustomerGroup()) {
                LOG_MSG(MSG_WARNING) << "In evaluation of prop state (deferred to the customer group table), "
                                        "there was no referenced prop!";
            } else {
                LOG_MSG(MSG_WARNING) << "In evaluation of prop state, there was no referenced prop!";
            }
            return false;
        }
        return NameMatches(state, op, constant);
    }
    return EvaluateLevelVariable(variable, op, constant);
}

bool EvaluateCondition(const std::string& text, HSTVariableSource& source)
{
    bool result = false;
    std::string connector;
    std::string words[3];  // variable, operator, constant
    const size_t length = text.size();
    size_t pos = 0;
    while (pos < length) {
        while (pos < length && text[pos] == ' ') ++pos;
        const size_t start = pos;
        while (pos < length && text[pos] != ' ') ++pos;
        const std::string word = text.substr(start, pos - start);

        if (word == "or" || word == "and") {
            if (!words[0].empty()) {
                // The connector in hand is the one before this statement; the word just read is
                // stored afterwards for the next. In "state = happy and queue_empty" the first
                // answer is combined with an empty connector, and "and" waits for queue_empty.
                result = Combine(result, source.EvaluateVariable(words[0], words[1], words[2]), connector);
                for (std::string& w : words) w.clear();
                connector = word;
            } else {
                LOG_MSG(MSG_BADDATA) << "or or and operator in condition " << text
                                     << " precedes any valid condition statement. Ignoring.";
            }
        } else {
            // Words fill the first free slot, so queue_empty alone leaves operator and constant
            // empty.
            std::string* slot = nullptr;
            for (std::string& w : words) {
                if (w.empty()) {
                    slot = &w;
                    break;
                }
            }
            if (!slot) {
                LOG_MSG(MSG_BADDATA) << text
                                     << " statement is invalid. Returning current status of eval (last eval: "
                                     << connector << words[0] << words[1] << words[2];
                const bool value = source.EvaluateVariable(words[0], words[1], words[2]);
                return connector == "or" ? (result || value) : (result && value);
            }
            *slot = word;
        }
        // Also reached by a single trailing blank, which evaluates the last statement again on
        // the next (empty) word; kept as the data expects it.
        if (pos + 1 >= length) {
            result = Combine(result, source.EvaluateVariable(words[0], words[1], words[2]), connector);
        }
    }
    return result;
}

} // namespace hst
