/*
 * Reads one catalogue of texts per language from the content folder's strings directory, chooses a
 * language, and hands out texts, plural forms and numbers in it. The first query triggers Load,
 * which puts the base language's catalogue at the front and then chooses the current one from the
 * stored preference or the system's languages. Lookups try the current catalogue, then the front
 * one, and fall back to showing the key. Changing the language moves only an index and tells the
 * listeners. Check compares the other catalogues with the base for translators' mistakes.
 */
#include "platform/scene/StringTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/ContentFile.h"

namespace {

using Json = nlohmann::json;

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The forms a rule chooses between, in the order a translator thinks of them.
std::vector<std::string> FormsOf(PluralRule rule) {
    // These names must agree with what PluralForm returns for the same rule: Read demands each of
    // them in a plural entry and rejects others, and Plural then looks the returned name up.
    switch (rule) {
        case PluralRule::OneIsOne:
        case PluralRule::OneIsZeroOrOne:
            return {"one", "other"};
        case PluralRule::None:
            return {"other"};
        case PluralRule::EastSlavic:
            return {"one", "few", "many"};
    }
    return {"other"};
}

// "es_ES.UTF-8@euro" -> "es-ES"; "C" and "POSIX" name no language.
std::string NormaliseTag(std::string_view tag) {
    // Without either mark the cut is npos, and substr then takes the whole tag.
    const size_t cut = tag.find_first_of(".@");
    std::string t(tag.substr(0, cut));
    std::replace(t.begin(), t.end(), '_', '-');
    if (t == "C" || t == "POSIX") return "";
    return t;
}

bool SameTag(std::string_view a, std::string_view b) {
    // The sizes are compared first because this std::equal reads as many characters of b as a has.
    // The casts matter too: tolower is undefined for a negative char, as bytes above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Escapes a key for use as one step of a JSON pointer, so that "menu/play" becomes "menu~1play"
// and is not read as two steps.
std::string Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace

StringTable::StringTable(Engine& e) : engine(e) {}

StringTable::~StringTable() = default;

std::filesystem::path StringTable::Folder() const {
    return engine.ContentDir() / "strings";
}

std::vector<std::string> StringTable::LocaleLanguages(std::string_view language,
                                                      std::string_view lcAll,
                                                      std::string_view lcMessages,
                                                      std::string_view lang) {
    // The first of the three that is not empty decides. When it names no language, as "C" does,
    // the result is empty even if `language` lists some.
    const std::string_view locale = !lcAll.empty()        ? lcAll
                                    : !lcMessages.empty() ? lcMessages
                                                          : lang;
    const std::string normal = NormaliseTag(locale);
    if (normal.empty()) return {};
    std::vector<std::string> out;
    // Empty items are skipped: "pt_BR::es" with the locale "de_DE.UTF-8" gives "pt_BR", "es",
    // "de_DE.UTF-8". The encoding stays on here, as Match normalises each tag itself.
    for (size_t start = 0; start <= language.size();) {
        size_t end = language.find(':', start);
        if (end == std::string_view::npos) end = language.size();
        if (end > start) out.emplace_back(language.substr(start, end - start));
        start = end + 1;
    }
    out.emplace_back(locale);
    return out;
}

bool StringTable::ParsePluralRule(std::string_view name, PluralRule& out) {
    if (name == "one:1")
        out = PluralRule::OneIsOne;
    else if (name == "one:0-1")
        out = PluralRule::OneIsZeroOrOne;
    else if (name == "none")
        out = PluralRule::None;
    else if (name == "east-slavic")
        out = PluralRule::EastSlavic;
    else
        return false;
    return true;
}

std::string_view StringTable::PluralForm(PluralRule rule, long long count) {
    // The sign plays no part in the form: -1 takes the same one as 1.
    const long long n = count < 0 ? -count : count;
    switch (rule) {
        case PluralRule::OneIsOne:
            return n == 1 ? "one" : "other";
        case PluralRule::OneIsZeroOrOne:
            return n <= 1 ? "one" : "other";
        case PluralRule::None:
            return "other";
        case PluralRule::EastSlavic: {
            // The last two digits overrule the last one for 11 to 14. So 21 is "one" and 22 is
            // "few", but 11 and 112 are "many", as are 5 and 20.
            const long long d = n % 10, h = n % 100;
            if (d == 1 && h != 11) return "one";
            if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return "few";
            return "many";
        }
    }
    return "other";
}

bool StringTable::LooksLikeKey(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return IsNameChar(c) || c == '.' || c == '-';
    });
}

// The result is a set, so the order and repetition of names are lost: "{a} of {b}, {a}" gives a
// and b. A brace followed by a digit, or a name that is not closed, is plain text, by the same
// test that Fill uses.
std::set<std::string> StringTable::Placeholders(std::string_view text) {
    std::set<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{' || i + 1 >= text.size() || !IsNameStart(text[i + 1])) continue;
        size_t j = i + 1;
        while (j < text.size() && IsNameChar(text[j])) ++j;
        if (j < text.size() && text[j] == '}') out.emplace(text.substr(i + 1, j - i - 1));
    }
    return out;
}

bool StringTable::Read(const std::filesystem::path& file, Catalogue& out,
                       std::vector<ContentError>& errors) {
    const std::string name = file.string();
    // The caller's list may already hold problems of other files, so success means that this call
    // added none to it.
    const size_t before = errors.size();
    auto error = [&](const std::string& path, const std::string& what) {
        errors.push_back({name, path, what});
    };
    std::string text, why;
    if (!ContentFile::ReadText(file, text, why)) {
        error("", why);
        return false;
    }
    Json j;
    ContentReadError parse;
    if (!ContentFile::ParseJson(text, j, parse)) {
        error(parse.jsonPath, parse.message);
        return false;
    }
    if (!j.is_object()) {
        error("", "expected an object with language, name, plural and strings");
        return false;
    }
    out.file = file;
    for (const auto& [key, value] : j.items())
        if (key != "language" && key != "name" && key != "plural" && key != "numbers" &&
            key != "strings")
            error("/" + Escape(key),
                  "unknown key (expected language, name, plural, numbers, strings)");
    // The file's name is what counts as the language code. A "language" value that differs is
    // reported, but the catalogue still goes by the stem.
    const std::string stem = file.stem().string();
    if (!j.contains("language") || !j["language"].is_string() ||
        j["language"].get<std::string>() != stem)
        error("/language", "expected \"" + stem + "\", the file's name");
    out.language.code = stem;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        error("/name", "expected the language's name as its speakers write it");
    else
        out.language.name = j["name"].get<std::string>();
    // The last operand also stores the rule. When it fails, `out.plural` keeps the value it had,
    // and the plural entries below are checked against that one.
    if (!j.contains("plural") || !j["plural"].is_string() ||
        !ParsePluralRule(j["plural"].get<std::string>(), out.plural))
        error("/plural", "expected a plural rule: one:1, one:0-1, none or east-slavic");
    if (j.contains("numbers")) {
        const Json& n = j["numbers"];
        if (!n.is_object()) {
            error("/numbers", "expected an object with decimal, group and minimumGrouping");
        } else {
            for (const auto& [key, value] : n.items()) {
                if (key == "decimal" || key == "group") {
                    // The limit is in bytes, not characters: a no-break space takes 2 in UTF-8 and
                    // a narrow one 3.
                    if (!value.is_string() || value.get<std::string>().size() > 8)
                        error("/numbers/" + Escape(key), "expected a short text");
                    else
                        (key == "decimal" ? out.decimal : out.group) = value.get<std::string>();
                } else if (key == "minimumGrouping") {
                    if (!value.is_number_integer() || value.get<long long>() < 1 ||
                        value.get<long long>() > 4)
                        error("/numbers/minimumGrouping", "expected a whole number from 1 to 4");
                    else
                        out.minimumGrouping = value.get<int>();
                } else {
                    error("/numbers/" + Escape(key),
                          "unknown key (expected decimal, group, minimumGrouping)");
                }
            }
        }
    }
    if (!j.contains("strings") || !j["strings"].is_object()) {
        error("/strings", "expected an object of texts by key");
        return errors.size() == before;
    }
    // Needs the plural rule, so it must come after the "plural" key has been read.
    const std::vector<std::string> forms = FormsOf(out.plural);
    for (const auto& [key, value] : j["strings"].items()) {
        const std::string at = "/strings/" + Escape(key);
        // An entry has either `text` or `forms` filled. Text, Plural and Check take an empty
        // `forms` as the sign of a plain text.
        Entry entry;
        if (value.is_string()) {
            entry.text = value.get<std::string>();
        } else if (value.is_object()) {
            for (const std::string& form : forms) {
                if (!value.contains(form) || !value[form].is_string())
                    error(at + "/" + form, "expected the text of the \"" + form + "\" form");
                else
                    entry.forms[form] = value[form].get<std::string>();
            }
            // The other direction of the check above: "few" under the rule one:1 would never be
            // asked for, so it is reported.
            for (const auto& [form, given] : value.items())
                if (std::find(forms.begin(), forms.end(), form) == forms.end())
                    error(at + "/" + Escape(form), "not a form of this language's plural rule");
        } else {
            error(at, "expected a text, or an object of plural forms");
            continue;
        }
        out.strings.emplace(key, std::move(entry));
    }
    return errors.size() == before;
}

void StringTable::Load() {
    if (loaded) return;
    // Set before the work, not after it: Choose below calls Match, which calls Load again and
    // would otherwise recurse without end. It also means that the files are read once, whatever
    // the outcome.
    loaded = true;
    std::vector<std::filesystem::path> files;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Folder(), ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // A directory is listed in no fixed order. Sorting gives the languages the same order on each
    // machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Catalogue c;
        std::vector<ContentError> errors;
        Read(file, c, errors);
        for (const ContentError& e : errors) Debug::LogError(e.ToString());
        if (c.language.name.empty()) c.language.name = c.language.code;
        // The base goes to the front whatever its place in the alphabet, because Find, Has, Plural
        // and Check take the front catalogue as the one to fall back to.
        if (c.language.code == kBaseLanguage)
            catalogues.insert(catalogues.begin(), std::move(c));
        else
            catalogues.push_back(std::move(c));
        // Kept as well as logged, so that Check can report them later without reading the files
        // again.
        loadErrors.insert(loadErrors.end(), errors.begin(), errors.end());
    }
    // From here on there are either no catalogues at all or the base is the first of them, and the
    // rest of the class relies on this.
    if (!catalogues.empty() && catalogues.front().language.code != kBaseLanguage) {
        Debug::LogError(Folder().string() + ": no " + kBaseLanguage +
                        ".json, the catalogue every other one falls back to");
        catalogues.clear();
    }
    // Filled after the catalogues have their final order, and before Choose, since Match searches
    // this list.
    for (const Catalogue& c : catalogues) languages.push_back(c.language);
    Choose();
}

void StringTable::Choose() {
    // Index 0 is the base language, which stays chosen when neither the preference nor the system
    // names a catalogue.
    current = 0;
    if (catalogues.empty()) return;
    PreferenceStore& prefs = engine.Prefs();
    if (prefs.HasKey(kPreferenceKey)) {
        const std::string stored = prefs.GetString(kPreferenceKey);
        for (size_t i = 0; i < catalogues.size(); ++i)
            if (catalogues[i].language.code == stored) {
                current = i;
                return;
            }
        std::string known;
        for (const Language& l : languages) known += (known.empty() ? "" : ", ") + l.code;
        Debug::LogWarning(std::string("preferences: ") + kPreferenceKey + " \"" + stored +
                          "\" is not a language of the game (" + known +
                          "); the system's language is used");
    }
    const std::string system = Match(engine.Platform().PreferredLanguages());
    for (size_t i = 0; i < catalogues.size(); ++i)
        if (catalogues[i].language.code == system) current = i;
}

// The order of the tags comes before exactness: each is tried whole and then cut to its language
// before the next one is looked at. With en and es present, "es_MX.UTF-8" becomes "es-MX", finds
// no equal and settles for "es", even if "en" follows. Only the tag is cut, so "pt" does not find
// a "pt-BR" catalogue.
std::string StringTable::Match(const std::vector<std::string>& tags) {
    Load();
    for (const std::string& raw : tags) {
        const std::string tag = NormaliseTag(raw);
        if (tag.empty()) continue;
        for (const Language& l : languages)
            if (SameTag(l.code, tag)) return l.code;
        const std::string language = tag.substr(0, tag.find('-'));
        for (const Language& l : languages)
            if (SameTag(l.code, language)) return l.code;
    }
    return "";
}

const std::vector<StringTable::Language>& StringTable::Languages() {
    Load();
    return languages;
}

const std::string& StringTable::CurrentLanguage() {
    Load();
    // Something that outlives the call, as the result is a reference even when there is no
    // catalogue.
    static const std::string base = kBaseLanguage;
    return catalogues.empty() ? base : catalogues[current].language.code;
}

bool StringTable::SetLanguage(std::string_view code) {
    Load();
    for (size_t i = 0; i < catalogues.size(); ++i) {
        if (catalogues[i].language.code != code) continue;
        // Stored even when the language is already current, so that one which came from the
        // system's setting becomes the player's own choice. An unknown code stores nothing.
        engine.Prefs().SetString(kPreferenceKey, code);
        if (i != current) {
            // Moved before the listeners are told, so that the texts they ask for come in the new
            // language.
            current = i;
            Notify();
        }
        return true;
    }
    return false;
}

bool StringTable::Loaded() {
    Load();
    return !catalogues.empty();
}

bool StringTable::Has(std::string_view key) {
    Load();
    // Only the base is asked: a key that just a translation has does not count.
    return !catalogues.empty() && catalogues.front().strings.count(key) > 0;
}

const StringTable::Entry* StringTable::Find(std::string_view key) {
    Load();
    if (catalogues.empty()) return nullptr;
    // A small cache in front of the two map lookups. It takes no empty key, which has no front or
    // back to hash, and none longer than a slot's buffer.
    Recent* slot = nullptr;
    if (!key.empty() && key.size() <= Recent::kLongest) {
        // Cheap rather than even: it uses the length and the first, last and middle characters.
        // "ok" gives 62 + 777 + 107 + 321 = 1267. Keys that share a slot only push each other out,
        // since the whole key is compared below.
        const size_t hash = key.size() * 31u + static_cast<unsigned char>(key.front()) * 7u +
                            static_cast<unsigned char>(key.back()) +
                            static_cast<unsigned char>(key[key.size() / 2]) * 3u;
        slot = &recent[hash % std::size(recent)];
        // The language is part of the match, so entries remembered before a switch miss by
        // themselves and need no clearing. The entry pointers hold because the catalogues do not
        // change after Load.
        if (slot->length == key.size() && slot->language == current &&
            std::memcmp(slot->key, key.data(), key.size()) == 0)
            return slot->entry;
    }
    const auto remember = [&](const Entry* e) {
        if (slot) {
            std::memcpy(slot->key, key.data(), key.size());
            slot->length = static_cast<uint8_t>(key.size());
            slot->language = current;
            slot->entry = e;
        }
        return e;
    };
    const auto& own = catalogues[current].strings;
    if (auto it = own.find(key); it != own.end()) return remember(&it->second);
    const auto& base = catalogues.front().strings;
    if (auto it = base.find(key); it != base.end()) return remember(&it->second);
    // The set limits the log to one line per key, as a text may be asked for again and again. A
    // miss is not put in the cache.
    if (reportedMissing.insert(std::string(key)).second)
        Debug::LogError("no text for \"" + std::string(key) + "\" in " +
                        (Folder() / (std::string(kBaseLanguage) + ".json")).string() +
                        "; the key is shown");
    return nullptr;
}

namespace {
// `extra`, when given, is one more argument (the count of a plural).
std::string Fill(std::string_view text, StringTable::Args args,
                 const StringTable::Arg* extra = nullptr) {
    // A name without an argument stays as written: "{count} of {total}" given only total = 9
    // becomes "{count} of 9". Values go in unscanned, so braces inside them are not expanded.
    // `extra` wins over an argument of the same name, and among `args` the first match wins.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 1 < text.size() && IsNameStart(text[i + 1])) {
            size_t j = i + 1;
            while (j < text.size() && IsNameChar(text[j])) ++j;
            if (j < text.size() && text[j] == '}') {
                const std::string_view name = text.substr(i + 1, j - i - 1);
                const StringTable::Arg* arg = extra && extra->first == name ? extra : nullptr;
                for (const StringTable::Arg& a : args)
                    if (!arg && a.first == name) arg = &a;
                if (arg) {
                    out += arg->second;
                    // Leaves i on the closing brace, which the loop's step then passes.
                    i = j;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}
}  // namespace

std::string StringTable::Text(std::string_view key, Args args) {
    const Entry* e = Find(key);
    if (!e) return std::string(key);
    if (e->forms.empty()) return args.size() == 0 ? e->text : Fill(e->text, args);
    // A plural asked for as a plain text: its "other" form.
    const auto other = e->forms.find("other");
    // An East Slavic entry has no "other" form, so the first one in the map stands in. There is
    // one, since `forms` was found not empty above.
    return Fill(other != e->forms.end() ? other->second : e->forms.begin()->second, args);
}

std::string StringTable::Plural(std::string_view key, long long count, Args args) {
    const Entry* e = Find(key);
    if (!e) return std::string(key);
    const std::string number = Number(static_cast<double>(count));
    // Already formatted by Number, so {count} shows the current language's grouping.
    const Arg countArg{"count", number};
    if (e->forms.empty()) return Fill(e->text, args, &countArg);
    // The form by the rule of the catalogue the entry came from.
    const Catalogue& own = catalogues[current];
    // Find does not say which catalogue answered, so the key is looked up again. It matters where
    // rules differ: for 0, a language with one:0-1 takes "one", but a text that fell back to a
    // one:1 base must take "other".
    const bool fromOwn = own.strings.find(key) != own.strings.end();
    const PluralRule rule = fromOwn ? own.plural : catalogues.front().plural;
    auto form = e->forms.find(PluralForm(rule, count));
    // Reached when Read reported this form as missing and left it out.
    if (form == e->forms.end()) form = e->forms.begin();
    return Fill(form->second, args, &countArg);
}

std::string StringTable::Number(double value, int decimals, int minDigits) {
    Load();
    static const Catalogue plain;  // "." and "," when no catalogue was found
    const Catalogue& c = catalogues.empty() ? plain : catalogues[current];
    if (!std::isfinite(value)) return "-";
    // These limits also keep the text inside the buffer: the largest double has 309 digits before
    // the point, and at most a point and 9 decimals follow.
    decimals = std::clamp(decimals, 0, 9);
    minDigits = std::clamp(minDigits, 1, 30);
    char buffer[400];
    size_t length = 0;
    bool negative = false;
    const double magnitude = std::fabs(value);
    // Below 1e15 a double holds whole numbers exactly, and they fit in a long long, so the cast
    // loses nothing.
    if (decimals == 0 && magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // A whole number (a distance, a count, a time in seconds, shown every frame): its
        // digits written directly are the ones "%.0f" gives, without the cost of printf.
        const auto whole = static_cast<long long>(magnitude);
        length =
            static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, whole).ptr - buffer);
        negative = value < 0 && whole != 0;
    } else {
        length =
            static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude));
        length = std::min(length, sizeof buffer - 1);
        // Judged by the printed digits, not the value: -0.004 with 2 decimals prints as 0.00 and
        // gets no minus sign.
        negative = value < 0 && (std::strtod(buffer, nullptr) != 0.0);
    }
    const std::string_view printed(buffer, length);
    const size_t dot = printed.find('.');
    const std::string_view digits = printed.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : printed.substr(dot + 1);
    // The zeros added here count as digits for the grouping: 7 with minDigits 4 and a
    // minimumGrouping of 1 comes out as 0, the separator, then 007.
    const size_t padding =
        digits.size() < static_cast<size_t>(minDigits) ? minDigits - digits.size() : 0;
    const size_t count = digits.size() + padding;
    std::string out;
    out.reserve(1 + count + count / 3 * c.group.size() + c.decimal.size() + fraction.size());
    if (negative) out += '-';
    // Groups of three from the right, once there are more than 3 + minimumGrouping - 1 digits.
    const bool grouped = count >= static_cast<size_t>(3 + c.minimumGrouping);
    // A separator goes before a digit when a multiple of three digits is left: 12345 has 3 left at
    // i = 2, giving 12,345. With a minimumGrouping of 2, 1234 has fewer than 5 digits and stays
    // whole.
    for (size_t i = 0; i < count; ++i) {
        if (grouped && i > 0 && (count - i) % 3 == 0) out += c.group;
        out += i < padding ? '0' : digits[i - padding];
    }
    if (!fraction.empty()) {
        out += c.decimal;
        out += fraction;
    }
    return out;
}

void StringTable::AddListener(Listener* listener) {
    // A listener added twice is still told once. The list holds bare pointers, so a listener has
    // to be removed before it is destroyed.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void StringTable::RemoveListener(Listener* listener) {
    std::erase(listeners, listener);
}

void StringTable::Notify() {
    ++revision;
    // A listener may leave the list while it is told (a text that disables itself).
    const std::vector<Listener*> told = listeners;
    // Each is looked up in the live list just before its call, so one that an earlier listener
    // removed is not touched. One added meanwhile is not in the copy and is not told this time.
    for (Listener* l : told)
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end())
            l->OnLanguageChanged();
}

bool StringTable::Check(std::vector<ContentError>& errors) {
    Load();
    const size_t before = errors.size();
    errors.insert(errors.end(), loadErrors.begin(), loadErrors.end());
    const std::string baseFile = (Folder() / (std::string(kBaseLanguage) + ".json")).string();
    if (catalogues.empty()) {
        errors.push_back({baseFile, "", "no base catalogue: every text is shown as its key"});
        return false;
    }
    const Catalogue& base = catalogues.front();
    for (size_t i = 1; i < catalogues.size(); ++i) {
        const Catalogue& c = catalogues[i];
        const std::string file = c.file.string();
        for (const auto& [key, entry] : base.strings) {
            const std::string at = "/strings/" + Escape(key);
            const auto it = c.strings.find(key);
            if (it == c.strings.end()) {
                errors.push_back(
                    {file, at, "missing (the " + std::string(kBaseLanguage) + " text is shown)"});
                continue;
            }
            const Entry& own = it->second;
            // Only the kind must agree. The form names may differ, as one/other against
            // one/few/many, and Read has already checked them against each language's own rule.
            if (entry.forms.empty() != own.forms.empty()) {
                errors.push_back({file, at,
                                  entry.forms.empty()
                                      ? "expected a text, as in " + baseFile
                                      : "expected plural forms, as in " + baseFile});
                continue;
            }
            if (entry.forms.empty()) {
                // Compared as sets, because a translation may need the placeholders in another
                // order or more than once.
                if (Placeholders(own.text) != Placeholders(entry.text))
                    errors.push_back({file, at, "expected the placeholders of " + baseFile});
                continue;
            }
            // Each form the placeholders of the base's "other" form; a form may
            // leave the count out ("one" written as a word).
            std::set<std::string> wanted = Placeholders(
                entry.forms.count("other") ? entry.forms.at("other") : entry.forms.begin()->second);
            wanted.erase("count");
            // If the base's "other" is "{count} apples in {box}", then "an apple in {box}" passes
            // and "{count} apples" is reported for its lack of {box}.
            for (const auto& [form, text] : own.forms) {
                std::set<std::string> have = Placeholders(text);
                have.erase("count");
                if (have != wanted)
                    errors.push_back(
                        {file, at + "/" + form, "expected the placeholders of " + baseFile});
            }
        }
        // The reverse search, for keys that the base lacks: such a text would show in this
        // language but have nothing to fall back to in the others.
        for (const auto& [key, entry] : c.strings)
            if (base.strings.find(key) == base.strings.end())
                errors.push_back({file, "/strings/" + Escape(key), "not a key of " + baseFile});
    }
    return errors.size() == before;
}
