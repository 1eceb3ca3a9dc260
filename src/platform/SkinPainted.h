#pragma once
// Controls that paint their skin themselves. A window with many skinned controls (the main
// window's keys) would otherwise give each its own style sheet, and every sheet is parsed,
// matched and cached per control before the first frame. ApplySkin hands these controls their
// look instead; without one they paint as any control of their class.

#include <optional>

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QMenuBar>
#include <QPaintEvent>

#include "platform/SkinLook.h"

class QPainter;

namespace v72 {

class SkinPainted {
 public:
  virtual ~SkinPainted() = default;
  void SetSkinLook(const SkinLook& look);
  const std::optional<SkinLook>& Look() const { return look_; }

 protected:
  virtual void SkinChanged() = 0;

 private:
  std::optional<SkinLook> look_;
};

enum class SkinState { Normal, Hover, Pressed, Disabled };

// The state's background and border in `rect`, with the look's rounded corners.
void PaintSkinBox(QPainter& painter, const QRect& rect, const SkinLook& look, SkinState state);
// A button in its state: box, then its icon and text centred in the look's text colour.
void PaintSkinnedButton(QAbstractButton& button, const SkinLook& look);

class SkinnedFrame : public QFrame, public SkinPainted {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void SkinChanged() override { update(); }
};

// The menu bar's background and its items, the one under the pointer or the keyboard lit.
class SkinnedMenuBar : public QMenuBar, public SkinPainted {
 public:
  using QMenuBar::QMenuBar;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void SkinChanged() override { update(); }
};

// QPushButton or QToolButton.
template <class Button>
class SkinnedButton : public Button, public SkinPainted {
 public:
  using Button::Button;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (Look()) PaintSkinnedButton(*this, *Look());
    else Button::paintEvent(e);
  }
  bool event(QEvent* e) override {
    // The pointer's arrival and departure change the look.
    if (Look() && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) this->update();
    return Button::event(e);
  }
  void SkinChanged() override { this->update(); }
};

}  // namespace v72
