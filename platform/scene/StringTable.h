#pragma once
// The texts a player reads, by key, in the language in force: one catalogue
// per language in content/strings/CODE.json, the base language's (English)
// holding every key. The engine knows no key; the game asks by key, and a
// UIText with a key shows its text and follows a change of language.
//
// A catalogue:
//   {"language": "de",                 // its file's name
//    "name": "Deutsch",                // as a speaker writes it, for the settings
//    "plural": "one:1",                // the plural rule (see PluralRule)
//    "numbers": {"decimal": ",", "group": ".", "minimumGrouping": 1},
//    "strings": {
//      "menu.play": "Spielen",
//      "hud.level": "LEVEL: {level}",                      // a placeholder
//      "win.coins": {"one": "{count} Münze", "other": "{count} Münzen"}}}
//
// The rules it keeps:
// - a key the language's catalogue lacks is shown in the base language, and
//   one that no catalogue has is shown as the key itself (and logged once);
// - `{name}` is replaced by the argument of that name; a placeholder without
//   an argument stays as written;
// - plural forms are chosen by the catalogue's rule from the count, which is
//   passed on as {count}, formatted as the language writes numbers;
// - the language is the one stored under kPreferenceKey when it names a
//   catalogue (otherwise the log says so and it is passed over), else the
//   first of the system's languages that has a catalogue (by its full tag,
//   then by its language alone), else the base language;
// - Check() holds every catalogue to the base one: the same keys, the same
//   kind of value, the same placeholders, the forms its plural rule has.
//
// Catalogues are read on first use, so a run that shows no text reads none.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"

// Which form a count takes, by the name a catalogue gives its rule.
enum class PluralRule {
    OneIsOne,        // "one:1": 1 is "one", every other count "other" (en, de, es, it, nl)
    OneIsZeroOrOne,  // "one:0-1": 0 and 1 are "one", the rest "other" (fr, pt of Brazil)
    None,            // "none": one form, "other" (ja, zh, ko)
    EastSlavic,  // "east-slavic": 1, 21, 31.. "one"; 2-4, 22-24.. "few"; the rest "many" (ru, uk)
};

class StringTable final : public EngineService {
public:
    static constexpr const char* kBaseLanguage = "en";
    static constexpr const char* kPreferenceKey = "LANGUAGE";
    // Placeholder values by name; views, so a call with a few allocates nothing of its own.
    using Arg = std::pair<std::string_view, std::string_view>;
    using Args = std::initializer_list<Arg>;

    struct Language {
        std::string code;  // "pt", "pt-BR"
        std::string name;  // "Português"
    };
    // Told after the language changed (UIText re-reads its key).
    class Listener {
    public:
        virtual void OnLanguageChanged() = 0;

    protected:
        ~Listener() = default;
    };

    explicit StringTable(Engine& engine);
    ~StringTable() override;
    static StringTable& Get() { return Engine::Current().Service<StringTable>(); }

    // ---- languages ----
    // Every shipped language, the base one first, then by code.
    const std::vector<Language>& Languages();
    const std::string& CurrentLanguage();
    // Changes the language and stores the choice; false (nothing changes)
    // when no catalogue has that code.
    bool SetLanguage(std::string_view code);
    // The shipped language for a list of the system's tags, best first
    // ("es_ES.UTF-8", "pt-BR", "de"); empty when none is shipped.
    std::string Match(const std::vector<std::string>& tags);

    // ---- texts ----
    // Whether the base catalogue has the key (false without catalogues).
    bool Has(std::string_view key);
    bool Loaded();  // a base catalogue was found
    std::string Text(std::string_view key, Args args = {});
    // The form of `key` for `count`, with {count} the count as the language writes it.
    std::string Plural(std::string_view key, long long count, Args args = {});
    // A number as the language writes it: its decimal sign, its digit groups;
    // `decimals` places after the sign, and at least `minDigits` before it (zero-padded).
    std::string Number(double value, int decimals = 0, int minDigits = 1);

    // ---- change ----
    uint64_t Revision() const { return revision; }
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // ---- checking ----
    // Every catalogue against the base one; false with `errors` (file, JSON path, what).
    bool Check(std::vector<ContentError>& errors);
    std::filesystem::path Folder() const;

    // The languages a POSIX system asks for, as gettext reads its environment:
    // the list in LANGUAGE ("de:fr") unless the locale is C, then the locale,
    // the first set of LC_ALL, LC_MESSAGES and LANG.
    static std::vector<std::string> LocaleLanguages(std::string_view language,
                                                    std::string_view lcAll,
                                                    std::string_view lcMessages,
                                                    std::string_view lang);
    // A key is one word: letters, digits and '.', '_', '-', nothing else.
    static bool LooksLikeKey(std::string_view text);
    // The placeholders of a text: {name} names, each once.
    static std::set<std::string> Placeholders(std::string_view text);
    static bool ParsePluralRule(std::string_view name, PluralRule& out);
    static std::string_view PluralForm(PluralRule rule, long long count);

private:
    struct Entry {
        std::string text;                                       // a plain text
        std::map<std::string, std::string, std::less<>> forms;  // or its plural forms
    };
    struct Catalogue {
        Language language;
        PluralRule plural = PluralRule::OneIsOne;
        std::string decimal = ".", group = ",";
        int minimumGrouping = 1;
        std::map<std::string, Entry, std::less<>> strings;
        std::filesystem::path file;
    };
    void Load();
    // Reads one catalogue; `errors` gets what is wrong with it.
    static bool Read(const std::filesystem::path& file, Catalogue& out,
                     std::vector<ContentError>& errors);
    const Entry* Find(std::string_view key);
    void Choose();
    void Notify();

    Engine& engine;
    bool loaded = false;
    std::vector<Catalogue> catalogues;  // the base one first
    std::vector<Language> languages;
    std::vector<ContentError> loadErrors;
    size_t current = 0;
    uint64_t revision = 0;
    std::vector<Listener*> listeners;
    std::set<std::string, std::less<>> reportedMissing;
    // The entries of the keys asked for last, by a hash of the key: a text shown every
    // frame (the guide arrow's distance) is looked up again each time. Entries stay where
    // they are once the catalogues are read; a change of language is part of the check.
    struct Recent {
        static constexpr size_t kLongest = 47;
        char key[kLongest];
        uint8_t length = 0;  // 0: empty
        size_t language = 0;
        const Entry* entry = nullptr;
    };
    Recent recent[16];
};
