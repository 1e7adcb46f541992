/*
 * Gives a material's blend modes and fields their names. It fills a plain field table and
 * registers no component, as materials are values inside a renderer's list.
 */
#include "platform/render/Material.h"

#include "platform/scene/TypeBuilder.h"

namespace {
constexpr EnumName kModeNames[] = {
    {"Opaque", static_cast<int>(MaterialMode::Opaque)},
    {"Transparent", static_cast<int>(MaterialMode::Transparent)},
    {"Additive", static_cast<int>(MaterialMode::Additive)},
};
}  // namespace

std::span<const EnumName> EnumNames(MaterialMode) {
    // The array has static storage, so the returned span stays valid.
    return kModeNames;
}

void Material::Reflect(FieldTable<Material>& t) {
    t.Field("name", &Material::name)
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Field("mode", &Material::mode)
        .Field("unlit", &Material::unlit)
        .Field("rim", &Material::rim);
}
