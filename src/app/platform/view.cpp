/*
 * Stores a view's description and supplies empty handlers for derived views to override.
 */
#include "app/platform/view.h"

// A null name becomes an empty one.
BView::BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags)
    : frame_(frame), name_(name != nullptr ? name : ""), resizingMode_(resizingMode), flags_(flags) {}

BView::~BView() = default;

void BView::MessageReceived(BMessage*) {}

void BView::Draw(BRect) {}
