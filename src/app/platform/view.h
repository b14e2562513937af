/*
 * Declares the base class for views, which keeps a frame and a name and leaves drawing and
 * messages to overrides.
 */
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/message.h"
#include "app/platform/rect.h"

inline constexpr uint32_t B_FOLLOW_NONE = 0;
inline constexpr uint32_t B_WILL_DRAW = 0x20000000;

// A view: a named rectangle that draws and takes messages.
class BView {
 public:
  BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags);
  // Virtual, so deleting through a BView pointer also runs the derived destructor.
  virtual ~BView();
  BView(const BView&) = delete;
  BView& operator=(const BView&) = delete;

  virtual void MessageReceived(BMessage* message);
  virtual void Draw(BRect updateRect);

  BRect Frame() const { return frame_; }
  // Points into the view's own copy of the name, so it must not be used after the view is gone.
  const char* Name() const { return name_.c_str(); }

 private:
  BRect frame_;
  std::string name_;
  uint32_t resizingMode_;
  uint32_t flags_;
};
