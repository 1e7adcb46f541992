/*
 * Asks fontconfig for the scalable font that best matches one character and returns its file only
 * if that font really contains it. The configuration is loaded once and kept, while patterns and
 * character sets live for one call. Builds without fontconfig get a stub that returns an empty
 * path.
 */
#include "platform/desktop/SystemFonts.h"

#ifdef VELMO_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <mutex>
#endif

#include "platform/core/Debug.h"

#ifdef VELMO_HAS_FONTCONFIG

std::filesystem::path SystemFontFor(char32_t cp) {
    // Loaded on the first character the game's font lacks, not at start.
    static std::once_flag once;
    static FcConfig* config = nullptr;
    // A failed load is not retried: it warns once, and later calls return an empty path.
    std::call_once(once, [] {
        config = FcInitLoadConfigAndFonts();
        if (!config) Debug::LogWarning("fontconfig has no configuration: no fallback fonts");
    });
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(cp));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::filesystem::path file;
    if (match) {
        // Both pointers will refer to data inside `match`, so the path is copied into `file`
        // before `match` is destroyed.
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        // The best match may still lack it: fontconfig always names some font.
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, static_cast<FcChar32>(cp)) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    // The pattern holds its own reference to the set, so ours is released separately.
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return file;
}

#else

std::filesystem::path SystemFontFor(char32_t) {
    return {};
}

#endif
