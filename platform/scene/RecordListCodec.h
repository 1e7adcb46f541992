#pragma once
// Reads a RecordList from scene data: a JSON list of records, each read
// through its field table. A record type may provide
// `static void Check(const T&, LoadContext&, const std::string& path)` to
// report values that the game cannot use. Include in .cpp files only.

#include <concepts>
#include <string>

#include "platform/core/RecordList.h"
#include "platform/scene/TypeBuilder.h"

template <typename L>
concept IsRecordList = std::derived_from<L, RecordList<typename L::Record>>;

template <typename L>
requires IsRecordList<L>
struct FieldCodec<L> {
    using T = typename L::Record;
    static void Read(const Json& j, L& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_array())
            return ctx.Error(path, "expected a list of records, got " + DescribeJson(j));
        out.items.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = path + "/" + std::to_string(i);
            auto record = std::make_shared<T>();
            ReadField(j[i], *record, ctx, at);
            if constexpr (requires { T::Check(*record, ctx, at); }) T::Check(*record, ctx, at);
            out.items.push_back(std::move(record));
        }
    }
};
