// The string table: texts by key in the language in force, English where a
// catalogue lacks one, placeholders, plural forms and numbers by each
// language's rules, the language from the store, the system or English, texts
// with a key following a change, and the catalogue check.
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/UIText.h"

namespace {

// A fixture world whose catalogues are the ones given (name -> JSON), in place of the shipped ones.
struct Catalogues {
    // The world is a member and is already built when this body runs, so the files go into its
    // content folder before a test asks for the table.
    explicit Catalogues(std::initializer_list<std::pair<const char*, const char*>> files) {
        const auto folder = world.Dir() / "content" / "strings";
        // Removes whatever catalogues the world came with; one left behind would count as a
        // further language and change what is matched and checked. A folder that does not exist is
        // no error here.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, json] : files)
            std::ofstream(folder / (std::string(name) + ".json")) << json;
    }
    // Goes through StringTable::Get() on each call and keeps no reference, so it can be called
    // again after the world was restarted.
    StringTable& Table() { return StringTable::Get(); }
    TestWorld world;
};

// Names no separators of its own, yet 1234 is written "1,234" in English, so these are what a
// catalogue without "numbers" gets.
constexpr const char* kEnglish = R"({"language": "en", "name": "English", "plural": "one:1",
  "strings": {"menu.play": "Play", "hud.level": "LEVEL: {level}", "menu.exit": "Exit",
              "win.coins": {"one": "{count} coin", "other": "{count} coins"}}})";
// Leaves out "menu.exit" to show the fall back to English, and its "one" form has no {count},
// which is allowed.
constexpr const char* kGerman = R"({"language": "de", "name": "Deutsch", "plural": "one:1",
  "numbers": {"decimal": ",", "group": "."},
  "strings": {"menu.play": "Spielen", "hud.level": "LEVEL: {level}",
              "win.coins": {"one": "eine Münze", "other": "{count} Münzen"}}})";
constexpr const char* kFrench = R"({"language": "fr", "name": "Français", "plural": "one:0-1",
  "numbers": {"decimal": ",", "group": "\u202f"},
  "strings": {"menu.play": "Jouer", "hud.level": "NIVEAU : {level}", "menu.exit": "Quitter",
              "win.coins": {"one": "{count} pièce", "other": "{count} pièces"}}})";

}  // namespace

TEST(StringTable, TextsComeInTheLanguageInForceAndInEnglishWhereItsCatalogueLacksThem) {
    Catalogues c({{"en", kEnglish}, {"de", kGerman}});
    StringTable& t = c.Table();
    EXPECT_EQ(t.CurrentLanguage(), "en");
    EXPECT_EQ(t.Text("menu.play"), "Play");
    ASSERT_TRUE(t.SetLanguage("de"));
    EXPECT_EQ(t.Text("menu.play"), "Spielen");
    EXPECT_EQ(t.Text("menu.exit"), "Exit") << "the German catalogue lacks it";
    // Arguments are put in as the text they are, so the leading zero of "05" stays.
    EXPECT_EQ(t.Text("hud.level", {{"level", "05"}}), "LEVEL: 05");
    EXPECT_EQ(t.Text("hud.level"), "LEVEL: {level}") << "a placeholder without an argument stays";
    // A key no catalogue has reads as itself, and the log names it once.
    c.world.ClearLog();
    EXPECT_EQ(t.Text("menu.nothing"), "menu.nothing");
    EXPECT_EQ(t.Text("menu.nothing"), "menu.nothing");
    int told = 0;
    // The comparison gives 0 or 1 for a line, so the sum is the number of lines that mention the
    // key. Two requests were made above, and one line is expected.
    for (const std::string& line : c.world.Log()) told += line.find("menu.nothing") != line.npos;
    EXPECT_EQ(told, 1);
    // The check names what the German catalogue lacks, with its file and place.
    std::vector<ContentError> errors;
    // The check is stricter than Text(): a missing key that reads in English without complaint is
    // still an error here. The path is the place where the key should stand.
    EXPECT_FALSE(t.Check(errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].file.find("de.json"), std::string::npos);
    EXPECT_EQ(errors[0].jsonPath, "/strings/menu.exit");
    EXPECT_NE(errors[0].message.find("missing"), std::string::npos);
    // A language without a catalogue is refused, and the one in force stays.
    EXPECT_FALSE(t.SetLanguage("xx"));
    EXPECT_EQ(t.CurrentLanguage(), "de");
    // Asked again and again, as a text shown every frame, each language's own.
    for (int i = 0; i < 3; ++i) {
        // The rounds go en, de, en. A text remembered from one language and not looked up anew
        // after the change would give the wrong word in the next round.
        ASSERT_TRUE(t.SetLanguage(i % 2 ? "de" : "en"));
        EXPECT_EQ(t.Text("menu.play"), i % 2 ? "Spielen" : "Play");
        // The same in both languages: English has the text itself, and German falls back to it.
        EXPECT_EQ(t.Text("menu.exit"), "Exit");
        EXPECT_EQ(t.Plural("win.coins", 2), i % 2 ? "2 Münzen" : "2 coins");
    }
}

TEST(StringTable, TheCheckHoldsEveryCatalogueToTheEnglishOne) {
    struct Case {
        const char* what;
        const char* catalogue;
        const char* path;
    };
    // Apart from the last two, the catalogues have all four English keys, so that the fault named
    // in the case is the one that stands out. The path tells the part the error belongs to: a
    // whole text, a single plural form, or a key at the top of the file.
    const Case cases[] = {
        {"a placeholder renamed",
         R"({"language": "de", "name": "D", "plural": "one:1", "strings": {"menu.play": "x",
            "hud.level": "LEVEL: {stufe}", "menu.exit": "x", "win.coins": {"one": "x", "other": "{count} x"}}})",
         "/strings/hud.level"},
        {"a text where English has plural forms",
         R"({"language": "de", "name": "D", "plural": "one:1", "strings": {"menu.play": "x",
            "hud.level": "{level}", "menu.exit": "x", "win.coins": "{count} Münzen"}})",
         "/strings/win.coins"},
        {"a form its rule does not have",
         R"({"language": "de", "name": "D", "plural": "one:1", "strings": {"menu.play": "x",
            "hud.level": "{level}", "menu.exit": "x", "win.coins": {"one": "x", "other": "{count}", "few": "x"}}})",
         "/strings/win.coins/few"},
        {"a key English does not have",
         R"({"language": "de", "name": "D", "plural": "one:1", "strings": {"menu.play": "x",
            "hud.level": "{level}", "menu.exit": "x", "win.coins": {"one": "x", "other": "{count}"}, "menu.more": "x"}})",
         "/strings/menu.more"},
        {"a language that is not its file's",
         R"({"language": "fr", "name": "D", "plural": "one:1", "strings": {"menu.play": "x",
            "hud.level": "{level}", "menu.exit": "x", "win.coins": {"one": "x", "other": "{count}"}}})",
         "/language"},
        {"an unknown plural rule",
         R"({"language": "de", "name": "D", "plural": "two", "strings": {}})", "/plural"},
        {"not JSON (the place the parse stopped)", R"({"language": "de", )", "/language"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new world for each case, with the broken catalogue always in de.json; that is why a
        // "language" of "fr" is wrong in it.
        Catalogues c({{"en", kEnglish}, {"de", k.catalogue}});
        std::vector<ContentError> errors;
        EXPECT_FALSE(c.Table().Check(errors));
        bool found = false;
        // Searches the whole list, because one fault may bring others with it: a catalogue with an
        // empty "strings" also lacks the English keys.
        for (const ContentError& e : errors) found = found || e.jsonPath == k.path;
        EXPECT_TRUE(found) << (errors.empty() ? "no error" : errors[0].ToString());
        // Whatever is wrong with it, the game still reads every key (in English).
        EXPECT_EQ(c.Table().Text("menu.play").empty(), false);
    }
    Catalogues good({{"en", kEnglish}, {"fr", kFrench}});
    std::vector<ContentError> errors;
    EXPECT_TRUE(good.Table().Check(errors)) << errors[0].ToString();
}

TEST(StringTable, PluralFormsFollowEachLanguagesRule) {
    struct Case {
        PluralRule rule;
        long long count;
        const char* form;
    };
    // In the EastSlavic rule the last digit decides, so 21 goes with 1 and 24 with 3, but the last
    // two digits come first: 11, 12 and 111 are "many" although they end in 1 or 2. Under OneIsOne
    // 21 is "other", as the whole number counts there.
    const Case cases[] = {
        {PluralRule::OneIsOne, 1, "one"},         {PluralRule::OneIsOne, 0, "other"},
        {PluralRule::OneIsOne, 2, "other"},       {PluralRule::OneIsOne, 21, "other"},
        {PluralRule::OneIsZeroOrOne, 0, "one"},   {PluralRule::OneIsZeroOrOne, 1, "one"},
        {PluralRule::OneIsZeroOrOne, 2, "other"}, {PluralRule::None, 1, "other"},
        {PluralRule::EastSlavic, 1, "one"},       {PluralRule::EastSlavic, 21, "one"},
        {PluralRule::EastSlavic, 11, "many"},     {PluralRule::EastSlavic, 3, "few"},
        {PluralRule::EastSlavic, 24, "few"},      {PluralRule::EastSlavic, 12, "many"},
        {PluralRule::EastSlavic, 5, "many"},      {PluralRule::EastSlavic, 111, "many"},
    };
    // PluralForm is static and works from the rule and the count alone, so this part needs no
    // catalogue.
    for (const Case& c : cases)
        EXPECT_EQ(StringTable::PluralForm(c.rule, c.count), c.form)
            << static_cast<int>(c.rule) << " " << c.count;

    Catalogues c({{"en", kEnglish}, {"de", kGerman}, {"fr", kFrench}});
    StringTable& t = c.Table();
    EXPECT_EQ(t.Plural("win.coins", 1), "1 coin");
    EXPECT_EQ(t.Plural("win.coins", 0), "0 coins");
    // The count is written by the number rules of the language before it goes into the text.
    EXPECT_EQ(t.Plural("win.coins", 1234), "1,234 coins");
    t.SetLanguage("fr");
    // French has "one:0-1", so 0 takes the singular, where the English rule gave "0 coins" above.
    EXPECT_EQ(t.Plural("win.coins", 0), "0 pièce");
    EXPECT_EQ(t.Plural("win.coins", 1234), "1\u202f234 pièces");
    t.SetLanguage("de");
    EXPECT_EQ(t.Plural("win.coins", 1), "eine Münze") << "a form may leave the count out";
    EXPECT_EQ(t.Plural("win.coins", 3), "3 Münzen");
}

TEST(StringTable, NumbersAreWrittenAsTheLanguageWritesThem) {
    Catalogues c({{"en", kEnglish},
                  {"de", kGerman},
                  {"fr", kFrench},
                  {"es", R"({"language": "es", "name": "Español", "plural": "one:1",
                     "numbers": {"decimal": ",", "group": ".", "minimumGrouping": 2},
                     "strings": {}})"}});
    StringTable& t = c.Table();
    struct Case {
        const char* language;
        double value;
        // decimals is the number of digits after the separator, filled up with zeros: 45.0 with 2
        // gives "45.00". minDigits is the least number before it: 5 with 2 gives "05", and 0 with
        // 3 gives "000".
        int decimals, minDigits;
        const char* text;
    };
    // A minus goes when nothing but zeros is left: -0.001 with two decimals is "0.00". The half in
    // 2.5 goes to the even neighbour, 2. With "minimumGrouping" 2 a separator needs two digits in
    // front of it, so Spanish leaves 1234 whole but writes 12345 as "12.345".
    const Case cases[] = {
        {"en", 1234567.891, 2, 1, "1,234,567.89"},
        {"en", 999, 0, 1, "999"},
        {"en", 5, 0, 2, "05"},
        {"en", -1234.5, 1, 1, "-1,234.5"},
        {"en", -0.001, 2, 1, "0.00"},
        {"en", 45.0, 2, 1, "45.00"},
        {"en", -1234567, 0, 1, "-1,234,567"},
        {"en", -0.0, 0, 1, "0"},
        {"en", 2.5, 0, 1, "2"},
        {"en", 1e15, 0, 1, "1,000,000,000,000,000"},
        {"en", 0, 0, 3, "000"},
        {"de", 1234567.891, 2, 1, "1.234.567,89"},
        {"de", 45.0, 2, 1, "45,00"},
        {"fr", 1234.5, 1, 1, "1\u202f234,5"},
        {"es", 1234, 0, 1, "1234"},
        {"es", 12345, 0, 1, "12.345"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(t.SetLanguage(k.language));
        EXPECT_EQ(t.Number(k.value, k.decimals, k.minDigits), k.text)
            << k.language << " " << k.value;
    }
}

TEST(StringTable, TheSystemsLanguagesAreMatchedByTagThenByLanguage) {
    using V = std::vector<std::string>;
    // As gettext reads the environment: LANGUAGE's list unless the locale is C.
    EXPECT_EQ(StringTable::LocaleLanguages("de:fr", "", "", "es_ES.UTF-8"),
              (V{"de", "fr", "es_ES.UTF-8"}));
    // The arguments stand in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG. Of the last three the
    // first that is not empty is the locale, and the others are ignored.
    EXPECT_EQ(StringTable::LocaleLanguages("", "pt_BR.UTF-8", "de_DE", "es_ES"), V{"pt_BR.UTF-8"});
    EXPECT_EQ(StringTable::LocaleLanguages("", "", "fr_FR", "es_ES"), V{"fr_FR"});
    // LC_ALL is "C" and hides LANG, and a C locale switches off LANGUAGE as well, so nothing is
    // left.
    EXPECT_EQ(StringTable::LocaleLanguages("de", "C", "", "es"), V{});
    // With no locale set at all the result is the same as for "C", although LANGUAGE names German.
    EXPECT_EQ(StringTable::LocaleLanguages("de", "", "", ""), V{});

    // The file pt-BR reuses the English text, whose "language" is "en". That Match still answers
    // "pt-BR" shows that it goes by the file's name.
    Catalogues c({{"en", kEnglish}, {"de", kGerman}, {"fr", kFrench}, {"pt-BR", kEnglish}});
    StringTable& t = c.Table();
    struct Case {
        V tags;
        const char* language;
    };
    // "de_DE.UTF-8" and "de@euro" come down to "de" once the region, encoding and modifier are
    // dropped. "pt_PT" finds nothing, as another region's catalogue is no substitute. In a list
    // the first tag with a catalogue wins, so "ja" and "es" are passed over for "fr". Upper and
    // lower case do not matter.
    const Case cases[] = {
        {{"de_DE.UTF-8"}, "de"}, {{"fr-CA"}, "fr"},          {{"pt-br"}, "pt-BR"}, {{"pt_PT"}, ""},
        {{"C", "POSIX"}, ""},    {{"ja", "es", "fr"}, "fr"}, {{"de@euro"}, "de"},  {{}, ""},
        {{"EN"}, "en"},
    };
    for (const Case& k : cases) EXPECT_EQ(t.Match(k.tags), k.language) << k.tags.size();
}

// What the language is at start: a stored choice that names a catalogue,
// else the system's (a stored one that names none is said in the log and
// passed over), else English; a choice in the settings is kept across a restart.
TEST(StringTable, TheLanguageComesFromTheStoreThenTheSystemThenEnglish) {
    Catalogues c({{"en", kEnglish}, {"de", kGerman}, {"fr", kFrench}});
    // Set before the table is asked for the first time, and again after each restart below,
    // because the choice at start depends on it.
    c.world.platform().languages = {"fr_FR.UTF-8"};
    EXPECT_EQ(c.Table().CurrentLanguage(), "fr");

    // Choosing a language also stores it; the restart that follows would otherwise fall back to
    // the system's French.
    ASSERT_TRUE(c.Table().SetLanguage("de"));
    c.world.Restart();
    c.world.platform().languages = {"fr_FR.UTF-8"};
    EXPECT_EQ(StringTable::Get().CurrentLanguage(), "de") << "the stored choice wins";

    // Written straight into the store, since SetLanguage would refuse a name without a catalogue.
    c.world.engine().Prefs().SetString(StringTable::kPreferenceKey, "klingon");
    c.world.Restart();
    c.world.platform().languages = {"fr_FR.UTF-8"};
    c.world.ClearLog();
    EXPECT_EQ(StringTable::Get().CurrentLanguage(), "fr");
    EXPECT_TRUE(c.world.LogContains("\"klingon\" is not a language of the game"));
    EXPECT_TRUE(c.world.LogContains("en, de, fr"));

    c.world.Restart();
    // No catalogue matches Swedish, so neither source gives a language and English is what
    // remains.
    c.world.platform().languages = {"sv_SE"};
    c.world.ClearLog();
    EXPECT_EQ(StringTable::Get().CurrentLanguage(), "en");
}

TEST(StringTable, AKeyedTextFollowsAChangeOfLanguageUntilTheCodeGivesItItsOwn) {
    Catalogues c({{"en", kEnglish}, {"de", kGerman}});
    // Three texts for three ways to meet a change: Play follows it, Exit is inactive while it
    // happens, and Code has its key replaced by a text of its own.
    c.world.WriteScene("S", R"({"objects": [
        {"name": "Play", "components": [{"type": "UIText", "fields": {"key": "menu.play"}}]},
        {"name": "Exit", "active": false,
         "components": [{"type": "UIText", "fields": {"key": "menu.exit"}}]},
        {"name": "Code", "components": [{"type": "UIText", "fields": {"key": "menu.play"}}]}]})");
    ASSERT_TRUE(c.world.LoadScene("S"));
    UIText* play = c.world.FindPath("Play")->GetComponent<UIText>();
    SceneObject* exit = c.world.FindPath("Exit");
    UIText* code = c.world.FindPath("Code")->GetComponent<UIText>();
    EXPECT_EQ(play->text, "Play");
    // Setting a text directly ends the tie to the key, so the change of language below must leave
    // "mine" alone.
    code->SetText("mine");
    ASSERT_TRUE(StringTable::Get().SetLanguage("de"));
    EXPECT_EQ(play->text, "Spielen") << "at once, without a frame";
    EXPECT_EQ(code->text, "mine");
    exit->SetActive(true);
    // Became active after the change to German, where the key is missing, so it shows the English
    // text.
    EXPECT_EQ(exit->GetComponent<UIText>()->text, "Exit");
    // Giving the key back ties the text to the language again and fills it in at once; the last
    // line of the test shows that it also follows the next change.
    code->SetKey("menu.play");
    EXPECT_EQ(code->text, "Spielen");
    // Gone from the scene, a text is told nothing more.
    c.world.engine().Destroy(&play->Owner());
    c.world.Frames(1);
    // From here on play must not be touched, as its object is destroyed. A table that still told
    // it about the change would be writing to an object that is gone.
    ASSERT_TRUE(StringTable::Get().SetLanguage("en"));
    EXPECT_EQ(code->text, "Play");
}

// Text() answers an unknown key with the key itself, but in a scene file the same mistake stops
// the load, so a misspelled key is found before the scene is shown.
TEST(StringTable, ASceneNamingAKeyNoCatalogueHasIsRefusedWithThePlace) {
    Catalogues c({{"en", kEnglish}});
    c.world.WriteScene("S", R"({"objects": [
        {"name": "A", "components": [{"type": "UIText", "fields": {"key": "menu.pley"}}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(c.world.LoadScene("S", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].jsonPath, "/objects/0/components/0/fields/key");
    EXPECT_NE(errors[0].message.find("menu.pley"), std::string::npos);
}

// The shipped game, started on a system that asks for Spanish, then German.
TEST(StringTable, TheShippedGameStartsInTheSystemsLanguage) {
    // Uses the shipped catalogues and scenes in place of the fixture's, so the texts expected
    // below have to change whenever the shipped ones do.
    TestWorld world(TestWorld::Options{.realContent = true});
    world.platform().languages = {"es_ES.UTF-8"};
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    world.Frames(1);
    // The first thing a new player reads: the privacy screen.
    SceneObject* title = world.FindPath("Canvas/Privacy/Content/Panel/Title");
    // The pointer is tested first, so a path that leads nowhere fails the assert instead of being
    // dereferenced.
    ASSERT_TRUE(title && title->ActiveInHierarchy());
    EXPECT_EQ(title->GetComponent<UIText>()->text, "Tu privacidad");

    // No language was chosen in the first half. Had the Spanish taken from the system been stored
    // as a choice, it would win over German after this restart.
    world.Restart();
    // Two tags in order of preference: "de-DE" matches German by its language part, so "en-US" is
    // not reached.
    world.platform().languages = {"de-DE", "en-US"};
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(2);
    SceneObject* instruction = world.FindPath("GameplayCanvas/Hud/Content/Instruction/Text");
    ASSERT_TRUE(instruction);
    EXPECT_EQ(instruction->GetComponent<UIText>()->text,
              "Nimm die Fernbedienung vom Fernsehschrank");
    SceneObject* level = world.FindPath("GameplayCanvas/Hud/Content/LevelBadge/LevelNumber");
    ASSERT_TRUE(level);
    // The level number comes out with two digits, put into the {level} place of the German text.
    EXPECT_EQ(level->GetComponent<UIText>()->text, "LEVEL: 01");
}
