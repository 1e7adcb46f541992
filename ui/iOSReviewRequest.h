#pragma once
// A hook for a platform's own review dialog. No platform this game runs on
// has one, so Request does nothing; scene data may still bind it.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class iOSReviewRequest : public Component {
public:
    void Request();

    static void Reflect(TypeBuilder<iOSReviewRequest>& t);
};
