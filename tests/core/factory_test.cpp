/*
 * Checks factories that map names to creator functions, and the helper that creates an object,
 * names it and initialises it. Thing is the product: it records its arguments and counts its live
 * instances, so a test can tell whether a failed creation left an object behind. The fixture
 * routes the logger's console output into a string, because the silence of a failed lookup is
 * tested as well as its messages. Objects returned by a factory belong to the caller, so the tests
 * delete them.
 */
#include "core/factory.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Thing {
    explicit Thing(std::string k, int a = 0, float b = 0.0f) : kind(std::move(k)), arg(a), arg2(b) { ++alive; }
    virtual ~Thing() { --alive; }
    std::string kind;
    int arg;
    float arg2;
    std::string name;
    // Raised by the constructor and lowered by the destructor. Copies are not counted, so the
    // tests pass objects by pointer or reference.
    static int alive;
};
int Thing::alive = 0;

// Adds nothing to Thing but a type of its own, so a dynamic_cast can tell which creator ran.
struct Sprite : Thing {
    using Thing::Thing;
};

Thing* MakeFirst() { return new Thing("first"); }
Thing* MakeSecondThing() { return new Thing("second"); }
// A registered creator that makes nothing, as opposed to a name registered with no creator.
Thing* MakeNull() { return nullptr; }

// A concrete factory: registers its names in its constructor, built on the first call of its
// accessor.
class ThingFactory : public num::MetaFactory1<Thing, int> {
public:
    ThingFactory()
    {
        Register("sprite", [](int a) -> Thing* { return new Sprite("sprite", a); });
        Register("SlideLeft", [](int a) -> Thing* { return new Thing("slide", a); });
    }
};

// The local static is built on the first call and shared by the later ones, so its two
// registrations run once for the whole test program.
ThingFactory& GetThingFactory()
{
    static ThingFactory factory;
    return factory;
}

std::string g_factoryLog;
// Appends, because one check may have to look through several messages.
void CaptureFactoryLog(const char* text) { g_factoryLog += text; }

class FactoryTest : public ::testing::Test {
protected:
    // The reset comes first because it would undo the settings that follow. The string is cleared
    // last, so anything logged while opening the file is not counted against the test.
    void SetUp() override
    {
        auto& log = util::Logger::GetInstance();
        log.ResetForTests();
        for (int l = 0; l < util::Logger::kLevelCount; ++l) log.SetLevelFlags(l, util::Logger::kToConsole);
        log.consoleHook = CaptureFactoryLog;
        // Messages reach the hooks once a log file is open.
        log.Init(dir.File("zel.log"), false);
        g_factoryLog.clear();
        Thing::alive = 0;
    }
    // Runs before the fixture's members are destroyed, so the logger is reset while the folder of
    // its log file still exists.
    void TearDown() override { util::Logger::GetInstance().ResetForTests(); }
    testsupport::TempDir dir;
};

TEST_F(FactoryTest, RegisterKeepsFirstCreatorUnlessReplacing)
{
    struct Case {
        bool replace;
        const char* expectedKind;
    };
    // The names differ only in case and must share one entry. Without replace the first creator
    // stays; with it the second takes over, and the count remains 1 in both runs.
    for (const Case& c : {Case{false, "first"}, Case{true, "second"}}) {
        num::MetaFactory0<Thing> factory;
        factory.Register("sprite", MakeFirst);
        factory.Register("SPRITE", MakeSecondThing, c.replace);
        EXPECT_EQ(factory.GetRegistry().GetCount(), 1u);
        Thing* t = factory.Create("Sprite");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, c.expectedKind) << "replace " << c.replace;
        delete t;
    }
    EXPECT_EQ(g_factoryLog, ""); // duplicates are silent either way
}

TEST_F(FactoryTest, UnknownNamesAndNullCreatorsGiveNull)
{
    num::MetaFactory0<Thing> factory;
    factory.Register("empty", MakeNull);
    factory.Register("gap", nullptr);
    // Four ways to get null: an empty name, an unknown one, a creator that returns null and a null
    // creator. None of them may crash or log.
    for (const char* name : {"", "nothing", "empty", "gap"}) EXPECT_EQ(factory.Create(name), nullptr) << name;
    // A name whose creator is null can still be filled in by a replacing registration.
    factory.Register("gap", MakeFirst, true);
    Thing* t = factory.Create("gap");
    ASSERT_NE(t, nullptr);
    delete t;
    EXPECT_EQ(g_factoryLog, "");
}

TEST_F(FactoryTest, ConcreteFactoryIsCaseInsensitiveAndPassesArguments)
{
    // Registered as "SlideLeft"; the 7 must reach the creator whatever case the name is asked for
    // in.
    for (const char* name : {"SlideLeft", "slideleft", "SLIDELEFT"}) {
        Thing* t = GetThingFactory().Create(name, 7);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->kind, "slide");
        EXPECT_EQ(t->arg, 7);
        delete t;
    }
    Thing* s = GetThingFactory().Create("sprite", 3);
    ASSERT_NE(s, nullptr);
    // The cast needs a polymorphic base, which Thing's virtual destructor provides; the same
    // destructor makes the delete through Thing* valid.
    EXPECT_NE(dynamic_cast<Sprite*>(s), nullptr);
    delete s;
    EXPECT_EQ(&GetThingFactory(), &GetThingFactory());
}

TEST_F(FactoryTest, TwoArgumentsAndSharedRegistries)
{
    using Factory = num::MetaFactory2<Thing, int, float>;
    // A registry kept by its owner works with the static forms.
    Factory::Registry registry;
    // The final false is the replace choice. Here the registry is a plain local object and no
    // factory instance exists.
    Factory::Register(registry, "pair", [](int a, float b) -> Thing* { return new Thing("pair", a, b); }, false);
    Thing* t = Factory::Create(registry, "PAIR", 4, 2.5f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->arg, 4);
    // 2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(t->arg2, 2.5f);
    delete t;
    EXPECT_EQ(Factory::Create(registry, "other", 1, 1.0f), nullptr);
}

// Wraps the helper around the shared factory with three steps: create, name, initialise. The
// initialiser only returns initOk, which lets a test force a failure after the object exists. The
// creator captures by reference, which is fine only while this call is running.
Thing* CreateThing(const std::string& type, int arg, bool initOk, const num::CreateFromNameLog& log = {})
{
    return num::CreateFromName(
        type, [&] { return GetThingFactory().Create(type, arg); },
        [](Thing& t, std::string_view name) { t.name = std::string(name); },
        [initOk](Thing& t) { return initOk; }, log);
}

TEST_F(FactoryTest, CreateFromNameNamesInitialisesOrCleansUp)
{
    struct Case {
        const char* type;
        bool initOk;
        num::CreateFromNameLog log;
        bool made;
        const char* logged; // a fragment of the log, or "" for no message
    };
    // With the default log an unknown name is reported as MSG_BADDATA, while a failed
    // initialisation is silent. The last row supplies a text for that case and so expects a
    // message. The two spaces before the bracket are part of the expected text.
    const Case cases[] = {
        {"SlideLeft", true, {}, true, ""},
        {"nosuch", true, {}, false, "Unable to create object nosuch  [MSG_BADDATA]"},
        {"nosuch", true, {util::Logger::MSG_ERROR, "unable to create physics object ", nullptr}, false,
         "unable to create physics object nosuch  [MSG_ERROR]"},
        {"sprite", false, {}, false, ""},
        {"sprite", false, {util::Logger::MSG_BADDATA, "Unable to create object ", "Unable to initialize object "}, false,
         "Unable to initialize object sprite  [MSG_BADDATA]"},
    };
    for (const Case& c : cases) {
        g_factoryLog.clear();
        Thing* t = CreateThing(c.type, 9, c.initOk, c.log);
        EXPECT_EQ(t != nullptr, c.made) << c.type;
        if (t) {
            EXPECT_EQ(t->name, c.type);
            EXPECT_EQ(t->arg, 9);
            delete t;
        }
        // Holds for the successful row as well, because the test has just deleted that object
        // itself.
        EXPECT_EQ(Thing::alive, 0) << c.type; // a failed initialisation deletes the object
        // An empty fragment demands an empty log, which is stricter than searching: finding ""
        // would succeed in any text.
        if (*c.logged) EXPECT_NE(g_factoryLog.find(c.logged), std::string::npos) << g_factoryLog;
        else EXPECT_EQ(g_factoryLog, "");
    }
}

} // namespace
