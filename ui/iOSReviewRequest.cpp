/*
 * Registers a component whose single reflected operation does nothing.
 */
#include "ui/iOSReviewRequest.h"

#include "platform/scene/TypeBuilder.h"

void iOSReviewRequest::Request() {}

void iOSReviewRequest::Reflect(TypeBuilder<iOSReviewRequest>& t) {
    // Keep this name stable; scene data may bind it.
    t.Op("Request", &iOSReviewRequest::Request);
}

VELMO_REGISTER_COMPONENT(iOSReviewRequest);
