// Conditions: the grammar (no precedence, connectors out of place, trailing blanks), the
// actor's own variables with their messages, action tests and what goes on to the level.
#include "hst/data/hst_config.h"
#include "hst/world/hst_action_factory.h"
#include "hst/world/hst_condition.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

namespace {

using namespace hst;
using testsupport::LogCapture;

// A stylist in state "happy"; with a group she is its second member, seated at a table whose
// prop is "open". Her queue is empty, her current action's prop holds two items. The flag
// "lamp" is on. The level knows "level_yes" only.
class SalonActor : public HSTVariableSource {
public:
    bool group = true;
    bool prop = true;
    int32_t refillCount = 2;
    // Counts each call of EvaluateVariable, blank statements and variables passed on to the level
    // included, so a case can show that a statement was evaluated twice or not at all.
    int evaluations = 0;
    std::string levelCalls;

    bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant) override
    {
        // Only counts; the answer comes from the base class, which calls back into the overrides
        // below.
        ++evaluations;
        return HSTVariableSource::EvaluateVariable(variable, op, constant);
    }
    bool TestAction(const std::string& keyword, const std::string& params, bool& value) override
    {
        // The keyword is matched by hash, and the hash ignores case: the CHECK_FLAG case below is
        // answered here and leaves no trace in levelCalls. Returning false means "not my keyword"
        // and is not the result of the test.
        if (num::HashName(keyword) != num::HashName("check_flag")) return false;
        // The answer goes into value while the return value says it was handled. For "rug" that
        // gives value false and return true, which is why "!check_flag[rug]" comes out true.
        value = params == "lamp";
        return true;
    }
    std::string GetRecordName() override { return "stylist"; }
    std::string GetStateName() override { return "happy"; }
    bool HasCustomerGroup() override { return group; }
    std::string GetCustomerGroupState() override { return "WAITING"; }
    bool IsSeated() override { return true; }
    bool IsPrimaryCustomer() override { return false; }
    bool IsQueueEmpty() override { return true; }
    // Differs from IsQueueEmpty on purpose of the cases: queue_empty must be true and
    // queue_empty_i false, so mixing up the two shows in the result.
    bool IsQueueEmptyOfCallbacks() override { return false; }
    bool GetRefillItemCount(int32_t& count) override
    {
        // The count is filled in even when there is no prop; the return value alone tells the
        // caller whether it counts.
        count = refillCount;
        return prop;
    }
    bool GetReferencedPropState(std::string& state) override
    {
        state = "open";
        return prop;
    }
    bool EvaluateLevelVariable(const std::string& variable, const std::string& op, const std::string& constant) override
    {
        // A bare variable leaves the operator and constant empty, as in "[level_yes||]". Repeated
        // calls are appended, so their number and order can be compared too.
        levelCalls += "[" + variable + "|" + op + "|" + constant + "]";
        return variable == "level_yes";
    }
};

class HSTConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The config and the action factory are shared by the whole test program, so both are
        // reset before a test builds on them.
        HSTConfig::SetInstance(nullptr);
        ResetActionFactoryForTests();
    }
    void TearDown() override { ResetActionFactoryForTests(); }
    testsupport::ScopedLogCapture capture;
};

// The cases fill this by position, so a case that sets a later field must spell out the ones
// before it, even at their defaults.
struct ConditionCase {
    const char* text;
    bool expect;
    const char* log = "";         // "" for a clean log
    // Compared in full even when empty: a case that leaves it out demands that nothing reached the
    // level.
    const char* levelCalls = "";
    bool group = true;
    bool prop = true;
    // Zero cannot stand for "not checked", because the empty condition expects exactly 0
    // evaluations.
    int evaluations = -1;         // -1: not checked
};

void RunCases(const ConditionCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ConditionCase& c = cases[i];
        // A new actor for each case starts evaluations and levelCalls afresh; the log is shared
        // and has to be cleared separately.
        SalonActor actor;
        actor.group = c.group;
        actor.prop = c.prop;
        LogCapture::Clear();
        EXPECT_EQ(EvaluateCondition(c.text, actor), c.expect) << c.text;
        EXPECT_EQ(actor.levelCalls, c.levelCalls) << c.text;
        if (c.evaluations >= 0) {
            EXPECT_EQ(actor.evaluations, c.evaluations) << c.text;
        }
        // An expected message need only occur somewhere in the log, so a fragment such as
        // "[MSG_BADDATA]" will do. Without one, any logged text fails the case.
        if (*c.log) {
            EXPECT_TRUE(LogCapture::Contains(c.log)) << c.text << "\n" << LogCapture::Text();
        } else {
            EXPECT_EQ(LogCapture::Text(), "") << c.text;
        }
    }
}

TEST_F(HSTConditionTest, ActorVariablesAnswerOrNameWhatIsMissing)
{
    // The part of the message that follows the variable's name; "stylist" comes from
    // GetRecordName.
    const char* notCustomer = " for actor stylist who isn't a customer. ";
    // A question that cannot be answered is false with or without "!": without a group both
    // is_seated and !is_seated give false. Variable names and constants are case-sensitive, so
    // "Happy" does not match and "State" goes on to the level. The negated refill test is known
    // only as !refill_has_items; !refill_hasitems reaches the level with its "!" still on. A
    // missing prop gives a different message with a group than without one.
    const ConditionCase cases[] = {
        {"state = happy", true},
        {"state != happy", false},
        {"state = Happy", false},
        {"state happy", false, "State evaluation requires operator (= or !=) and constant. One or both are blank (happy)"},
        {"state == happy", false, "[MSG_BADDATA]"},
        {"customer_group_state = WAITING", true},
        {"customer_group_state != WAITING", false},
        {"customer_group_state WAITING", false, "Group state evaluation requires operator (= or !=) and constant. "
                                                "One or both are blank (WAITING)"},
        {"customer_group_state = WAITING", false, "Evaluating group state logic for actor stylist who isn't a customer. ",
         "", false},
        {"queue_empty", true},
        {"!queue_empty", false},
        {"queue_empty_i", false},
        {"!queue_empty_i", true},
        {"is_seated", true},
        {"!is_seated", false},
        {"!is_seated", false, "[MSG_WARNING]", "", false},
        {"is_seated", false, "Evaluating is_seated for actor stylist who isn't a customer. ", "", false},
        {"is_primary_customer", false},
        {"!is_primary_customer", true},
        {"!is_primary_customer", false, notCustomer, "", false},
        {"refill_hasitems", true},
        {"!refill_has_items", false},
        {"refill_hasitems", false, "In evaluation of prop refill state, there was no referenced prop!", "", true, false},
        {"!refill_hasitems", false, "", "[!refill_hasitems||]"},
        {"prop_state = open", true},
        {"prop_state != open", false},
        {"prop_state open", false, "Prop state evaluation requires operator (= or !=) and constant. One or both are "
                                   "blank (open)"},
        {"prop_state = open", false,
         "In evaluation of prop state (deferred to the customer group table), there was no referenced prop!", "", true,
         false},
        {"prop_state = open", false, "In evaluation of prop state, there was no referenced prop!", "", false, false},
        {"check_flag[lamp]", true},
        {"!check_flag[lamp]", false},
        {"check_flag[rug]", false},
        {"CHECK_FLAG[rug", false},
        {"!check_flag[rug]", true},
        // A keyword whose action cannot be made here goes on like any other variable.
        {"wait[x] = 1", false, "", "[wait[x]|=|1]"},
        {"level_yes", true, "", "[level_yes||]"},
        {"level_no != 3", false, "", "[level_no|!=|3]"},
        {"State = happy", false, "", "[State|=|happy]"},
    };
    RunCases(cases, std::size(cases));
}

TEST_F(HSTConditionTest, ARefillHasItemsWhileOneIsLeft)
{
    // 0 and 1 are the two sides of the limit; 5 shows that more than one counts the same.
    const std::pair<int32_t, bool> counts[] = {{0, false}, {1, true}, {5, true}};
    for (const auto& [count, has] : counts) {
        SalonActor actor;
        actor.refillCount = count;
        EXPECT_EQ(EvaluateCondition("refill_hasitems", actor), has) << count;
        // Asked of the same actor again: the first evaluation must leave the count as it was.
        EXPECT_EQ(EvaluateCondition("!refill_has_items", actor), !has) << count;
    }
}

TEST_F(HSTConditionTest, StatementsCombineFromLeftToRight)
{
    const char* invalid = " statement is invalid. Returning current status of eval (last eval: ";
    // Later statements are evaluated even when the result is settled: "queue_empty or
    // is_primary_customer and state = sad" takes 3 evaluations. A blank statement counts as one
    // and is false, so "queue_empty and" ends false and "queue_empty or" true. An invalid
    // statement is not combined: "state = happy extra" returns the starting false although the
    // state matches, and with "queue_empty or" before it the true already reached. The logged last
    // eval is joined without blanks, connector first, as in "orstate=happy".
    const ConditionCase cases[] = {
        {"", false, "", "", true, true, 0},
        {"   ", false, "Eval variable is blank! Returning false."},
        // Without precedence: (true or false) and false.
        {"queue_empty or is_primary_customer and state = sad", false, "", "", true, true, 3},
        {"is_primary_customer and state = sad or queue_empty", true, "", "", true, true, 3},
        {"queue_empty  and   state = happy", true},
        {"or state = happy", true, "or or and operator in condition or state = happy precedes any valid condition "
                                   "statement. Ignoring."},
        {"queue_empty and and state = happy", true, "or or and operator in condition"},
        {"queue_empty and", false, "Eval variable is blank! Returning false.", "", true, true, 2},
        {"queue_empty or", true, "Eval variable is blank! Returning false."},
        {"state = happy extra", false, "state = happy extra statement is invalid. Returning current status of eval "
                                       "(last eval: state=happy"},
        {"queue_empty or state = happy extra", true, "(last eval: orstate=happy"},
        {"queue_empty and state = sad extra", false, invalid},
        // A trailing blank evaluates the last statement once more; the result stands.
        {"is_primary_customer or queue_empty ", true, "", "", true, true, 3},
        {"state = happy ", true, "state = happy  statement is invalid. Returning current status of eval "
                                 "(last eval: state=happy", "", true, true, 2},
        {"queue_empty and state = sad ", false, invalid, "", true, true, 3},
        {"queue_empty and level_yes ", true, "", "[level_yes||][level_yes||]", true, true, 3},
    };
    RunCases(cases, std::size(cases));
}

} // namespace
