/*
 * Exercises the skin layer from text to pixels. SkinData::Parse turns INI-like text into sections
 * and keys looked up without regard to case, and Over layers one skin over another key by key.
 * ApplySkin then walks a form's children and gives each control whose SkinDataNameProperty names a
 * section a SkinLook, which SkinLookOf reads back and the style paints without style sheets;
 * grabbed images are sampled to prove it. Later tests check content-based picture reading, the
 * shipped skin files and keypad pictures, and folders derived from the program's own path. Each
 * widget test calls EnsureApplication first, because widgets need a running QApplication.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "QtPrinters.h"
#include "platform/SkinApply.h"
#include "platform/SkinData.h"
#include "platform/SkinStyle.h"
#include "platform/TextFit.h"
#include "platform/FileIcon.h"
#include "platform/SystemPaths.h"
#include "TestApplication.h"

using namespace v72;

namespace {
// Views the QByteArray's bytes as a span of unsigned bytes and passes them to the one-argument
// SkinData::Parse. Tests that need pictures call the two-argument form with a skin folder instead.
SkinData Parse(const QByteArray& text) {
  return SkinData::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                   static_cast<std::size_t>(text.size())));
}
}  // namespace

// One text mixes CRLF and LF endings, a leading ';' line, spaces around keys and values, blank
// lines, a line without '=' and an empty "[]" header. Lookups below ignore case in both section
// and key names.
TEST(SkinData, ReadsSectionsAndKeysAsUsersWriteThem) {
  const SkinData skin = Parse("; look\r\n[Gauge]\r\n  Bar = #2f8cff \r\nbackground=#000\n\n[form]\ntext=white\n"
                              "stray line\n[]\nx=1\n");
  EXPECT_EQ(skin.Value("gauge", "bar"), "#2f8cff");
  EXPECT_EQ(skin.Value("GAUGE", "Background"), "#000");
  EXPECT_EQ(skin.Value("form", "text"), "white");
  EXPECT_EQ(skin.Value("form", "x"), "");   // a key under an unnamed section belongs nowhere
  // An absent section yields an empty string rather than failing.
  EXPECT_EQ(skin.Value("panel", "text"), "");
}

// Invalid UTF-8, a path that does not exist and a path naming a directory each produce an empty
// SkinData, which is the unskinned look.
TEST(SkinData, BrokenOrMissingFilesGiveThePlainLook) {
  EXPECT_TRUE(Parse("[gauge]\nbar=\xff\xfe\n").Empty());   // not UTF-8
  EXPECT_TRUE(SkinData::Load("/no/such/skin.ini").Empty());
  QTemporaryDir dir;
  EXPECT_TRUE(SkinData::Load(dir.path()).Empty());   // a folder
}

// Each case gives section "b" a value that breaks its expected form, such as a colour with
// trailing style-sheet text, a negative radius, a radius with a unit or extra text, or a radius of
// 9999. The predicate holds when that field was rejected while a valid neighbour survived. A
// radius of -1 means no radius was taken.
TEST(SkinApply, ValuesOutsideTheirFormAreDropped) {
  EnsureApplication();
  struct Case {
    const char* skin;
    std::function<bool(const SkinLook&)> dropped;
  };
  const Case cases[] = {
      {"[b]\nbar=#123456\nbackground=red; } QWidget { background: url(/etc/passwd)\n",
       [](const SkinLook& l) { return l.bar == QColor(0x12, 0x34, 0x56) && !l.background.isValid(); }},
      {"[b]\nradius=-3\n", [](const SkinLook& l) { return l.radius == -1; }},
      {"[b]\nradius=6px; color: red\n", [](const SkinLook& l) { return l.radius == -1; }},
      {"[b]\nradius=9999\n", [](const SkinLook& l) { return l.radius == -1; }},
      {"[b]\nbackground=#101010\nbackground2=url(x)\n",
       [](const SkinLook& l) { return l.background == QColor(0x10, 0x10, 0x10) && !l.background2.isValid(); }},
      {"[b]\nhover=red; } * { color: blue\nfocus=#ffd24a\n",
       [](const SkinLook& l) { return !l.hover.isValid() && l.focus == QColor(0xff, 0xd2, 0x4a); }},
  };
  // A fresh form per case keeps one case's look from leaking into the next.
  for (const Case& c : cases) {
    QWidget form;
    auto* b = new QPushButton(&form);
    b->setProperty(SkinDataNameProperty, "b");
    ApplySkin(&form, Parse(c.skin));
    const auto look = SkinLookOf(b);
    // ASSERT returns from the whole test, so a case without a look also ends the remaining cases.
    ASSERT_TRUE(look.has_value()) << c.skin;
    EXPECT_TRUE(c.dropped(*look)) << c.skin;
  }
  // A skin data name that is not a plain word takes no look.
  QWidget form;
  auto* odd = new QPushButton(&form);
  // The skin holds a section with exactly this quoted, bracketed name, yet the control must still
  // get no look.
  odd->setProperty(SkinDataNameProperty, "b\"] * [x=\"");
  ApplySkin(&form, Parse("[b\"] * [x=\"]\nbackground=#101010\n"));
  EXPECT_FALSE(SkinLookOf(odd).has_value());
}

// The receiver's keys win, keys found only in the argument fill the gaps, and sections found on
// either side survive. For example, button/background stays #111111 over #999999, button/border
// #888888 and panel/radius 6 come from the defaults, and gauge/bar comes from the receiver alone.
TEST(SkinData, AFileOverBuiltInDefaultsWinsKeyByKey) {
  const SkinData skin = Parse("[button]\nbackground=#111111\n[gauge]\nbar=#222222\n")
                            .Over(Parse("[button]\nbackground=#999999\nborder=#888888\n[panel]\nradius=6\n"));
  EXPECT_EQ(skin.Value("button", "background"), "#111111");
  EXPECT_EQ(skin.Value("button", "border"), "#888888");
  EXPECT_EQ(skin.Value("panel", "radius"), "6");
  EXPECT_EQ(skin.Value("gauge", "bar"), "#222222");
}

// An image value is resolved against the skin folder passed to Parse. Only a file that lies inside
// that folder gives the button an icon. A missing name, a "../" path to a real sibling file and an
// absolute path all give none.
TEST(SkinApply, ButtonImagesComeOnlyFromTheSkinFolder) {
  EnsureApplication();
  QTemporaryDir dir;
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::cyan);
  ASSERT_TRUE(icon.save(dir.filePath("new.png")));
  ASSERT_TRUE(icon.save(dir.filePath("outside.png")));
  QTemporaryDir skinDir;
  // Only new.png is copied into skinDir, so outside.png exists, but only outside the skin folder.
  ASSERT_TRUE(QFile::copy(dir.filePath("new.png"), skinDir.filePath("new.png")));
  struct Case {
    QByteArray value;
    bool icon;
  };
  const Case cases[] = {
      {"new.png", true},
      {"missing.png", false},
      {"../" + QFileInfo(dir.path()).fileName().toUtf8() + "/outside.png", false},
      {dir.filePath("outside.png").toUtf8(), false},
  };
  for (const Case& c : cases) {
    QWidget form;
    auto* b = new QPushButton(&form);
    b->setProperty(SkinDataNameProperty, "toolbutton1");
    const QByteArray text = "[toolbutton1]\nimage=" + c.value + "\n";
    ApplySkin(&form, SkinData::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                               static_cast<std::size_t>(text.size())),
                                     skinDir.path()));
    EXPECT_EQ(!b->icon().isNull(), c.icon) << c.value.toStdString();
    // The picture is read when first drawn; it is the file's.
    if (c.icon) {
      // pixmap(16) forces the file to be read, and a cyan centre pixel shows the icon holds the
      // file's picture.
      EXPECT_EQ(b->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::cyan)) << c.value.toStdString();
    }
  }
}

// A form section's image becomes the texture of the palette's Window brush. The sampled pixel has
// the picture's colour rather than the #101318 background, so the picture covers the fill.
TEST(SkinApply, AFormPictureFillsTheBackground) {
  EnsureApplication();
  QTemporaryDir dir;
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(QColor(0x12, 0x34, 0x56));
  ASSERT_TRUE(picture.save(dir.filePath("back.png")));
  const QByteArray text = "[form]\nbackground=#101318\nimage=back.png\n";
  QWidget form;
  ApplySkin(&form, SkinData::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                             static_cast<std::size_t>(text.size())),
                                   dir.path()));
  const QBrush brush = form.palette().brush(QPalette::Window);
  ASSERT_FALSE(brush.texture().isNull());
  EXPECT_EQ(brush.texture().toImage().pixelColor(3, 3), QColor(0x12, 0x34, 0x56));
}

namespace {
// Samples the middle pixel of the widget's rendering, away from any border, to read its fill
// colour.
QColor Centre(QWidget* w) {
  const QImage shot = w->grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}
}  // namespace

// Each control's styleSheet stays empty, so the colours checked below come from the style painting
// the looks. The panel fills with its background and its top edge at (50,0) shows the border
// colour. background2 turns the fill into a vertical gradient.
TEST(SkinStyle, ControlsPaintTheirSkinInEachStateWithoutAStyleSheet) {
  EnsureApplication();
  QWidget form;
  form.resize(200, 100);
  auto* key = new QPushButton(&form);
  key->setProperty(SkinDataNameProperty, "button_k1");
  key->setGeometry(0, 0, 32, 31);
  auto* panel = new QFrame(&form);
  panel->setProperty(SkinDataNameProperty, "panel_labbg");
  panel->setGeometry(40, 0, 110, 26);
  auto* gradient = new QPushButton(&form);
  gradient->setProperty(SkinDataNameProperty, "button");
  gradient->setGeometry(0, 40, 60, 40);
  ApplySkin(&form, Parse("[button_k1]\nbackground=#303640\nborder=#4b5362\nhover=#22c8ff\npressed=#0a5a86\n"
                         "[panel_labbg]\nbackground=#0b0d11\nborder=#2f3642\nradius=4\n"
                         "[button]\nbackground=#ff0000\nbackground2=#0000ff\n"));
  for (QWidget* w : {static_cast<QWidget*>(key), static_cast<QWidget*>(panel), static_cast<QWidget*>(gradient)})
    EXPECT_TRUE(w->styleSheet().isEmpty());
  EXPECT_EQ(Centre(panel), QColor(0x0b, 0x0d, 0x11));
  EXPECT_EQ(panel->grab().toImage().pixelColor(50, 0), QColor(0x2f, 0x36, 0x42));   // the border
  // The gradient runs from top to bottom.
  const QImage shot = gradient->grab().toImage();
  // Near the top the gradient is close to red (#ff0000), and near the bottom close to blue
  // (#0000ff). The threshold of 200 allows for blending.
  EXPECT_GT(shot.pixelColor(30, 1).red(), 200);
  EXPECT_GT(shot.pixelColor(30, 38).blue(), 200);

  struct Case {
    const char* state;
    std::function<void()> enter;
    QColor expected;
  };
  // State changes accumulate, because nothing resets them between cases. The pressed case still
  // has WA_UnderMouse set from the hover case, so the pressed colour must win over hover.
  const Case cases[] = {
      {"normal", [] {}, QColor(0x30, 0x36, 0x40)},
      {"hover", [key] { key->setAttribute(Qt::WA_UnderMouse, true); }, QColor(0x22, 0xc8, 0xff)},
      {"pressed", [key] { key->setDown(true); }, QColor(0x0a, 0x5a, 0x86)},
  };
  for (const Case& c : cases) {
    c.enter();
    EXPECT_EQ(Centre(key), c.expected) << c.state;
  }
}

// The control's rendering is captured before any skin. With no section of its own, the control
// gets no look and paints exactly as before.
TEST(SkinStyle, WithoutTheirSectionControlsKeepTheLookOfTheirClass) {
  EnsureApplication();
  QWidget form;
  form.resize(100, 50);
  auto* key = new QPushButton(&form);
  key->setProperty(SkinDataNameProperty, "button_k1");
  key->setGeometry(0, 0, 32, 31);
  const QColor plain = Centre(key);
  ApplySkin(&form, Parse("[form]\nbackground=#101318\n[button_k2]\nbackground=#00ff00\n"));
  EXPECT_FALSE(SkinLookOf(key).has_value());
  EXPECT_EQ(Centre(key), plain);
  // A value that is not a colour leaves that colour to the control's class.
  ApplySkin(&form, Parse("[button_k1]\nbackground=red; } * { color: blue\nborder=#4b5362\n"));
  ASSERT_TRUE(SkinLookOf(key).has_value());
  EXPECT_FALSE(SkinLookOf(key)->background.isValid());
  EXPECT_EQ(SkinLookOf(key)->border, QColor(0x4b, 0x53, 0x62));
}

// The bar is made non-native so Qt paints it inside the widget and grab() can see it. The form is
// shown before grabbing.
TEST(SkinStyle, TheMenuBarLightsTheItemUnderThePointerOrTheKeyboard) {
  EnsureApplication();
  QWidget form;
  form.resize(300, 40);
  auto* bar = new QMenuBar(&form);
  bar->setProperty(SkinDataNameProperty, "mainmenubar");
  bar->setNativeMenuBar(false);
  bar->setGeometry(0, 0, 300, 22);
  QAction* file = bar->addAction("File");
  bar->addAction("Help");
  ApplySkin(&form, Parse("[mainmenubar]\nbackground=#101318\ntext=#cfd6e0\nhover=#22c8ff\nhovertext=#000000\n"));
  form.show();
  EXPECT_TRUE(bar->styleSheet().isEmpty());
  const QRect item = bar->actionGeometry(file);
  ASSERT_FALSE(item.isEmpty());
  // Samples one pixel in from the item's top-left corner: the background at rest, the hover colour
  // once the item is active.
  EXPECT_EQ(bar->grab().toImage().pixelColor(item.left() + 1, item.top() + 1), QColor(0x10, 0x13, 0x18));
  bar->setActiveAction(file);
  EXPECT_EQ(bar->grab().toImage().pixelColor(item.left() + 1, item.top() + 1), QColor(0x22, 0xc8, 0xff));
  // The empty bar beyond the last item keeps the background colour.
  EXPECT_EQ(bar->grab().toImage().pixelColor(200, 11), QColor(0x10, 0x13, 0x18));   // past the items
}

// Two menus carry a title repeated three times, far wider than the 300-pixel bar, around one short
// title. Every menu's rectangle must be non-empty and end inside the bar, and ClippedTexts must
// report nothing for the form.
TEST(SkinStyle, LongMenuTitlesShareTheBarInsteadOfLeavingIt) {
  EnsureApplication();
  QWidget form;
  form.resize(300, 40);
  auto* bar = new QMenuBar(&form);
  bar->setProperty(SkinDataNameProperty, "mainmenubar");
  bar->setNativeMenuBar(false);
  bar->setGeometry(0, 0, 300, 22);
  const QString longTitle = QString("Configuration du clavier et des macros ").repeated(3);
  std::vector<QMenu*> menus;
  for (const QString& title : {longTitle, QString("&Macro"), longTitle}) menus.push_back(bar->addMenu(title));
  menus[0]->setObjectName("First");
  menus[1]->setObjectName("Short");
  menus[2]->setObjectName("Last");
  ApplySkin(&form, Parse("[mainmenubar]\nbackground=#101318\ntext=#cfd6e0\n"));
  form.show();
  EXPECT_EQ(ClippedTexts(form).size(), 0u);
  for (QMenu* menu : menus) {
    const QRect r = bar->actionGeometry(menu->menuAction());
    EXPECT_FALSE(r.isEmpty()) << menu->objectName().toStdString();
    EXPECT_LE(r.right(), bar->width() - 1) << menu->objectName().toStdString();
  }
  // A short title keeps its width.
  EXPECT_LT(bar->actionGeometry(menus[1]->menuAction()).width(), 80);
}

// Two skins are applied in turn, and the menu's hover colour from the second replaces the first.
// Hiding the gauge's text keeps it off the sampled pixels.
TEST(SkinStyle, TheGaugeFillsItsBarAndMenusTakeTheLaterSkin) {
  EnsureApplication();
  QWidget form;
  auto* gauge = new QProgressBar(&form);
  gauge->setProperty(SkinDataNameProperty, "gauge");
  gauge->setGeometry(0, 0, 200, 20);
  gauge->setRange(0, 100);
  gauge->setValue(50);
  gauge->setTextVisible(false);
  auto* menu = new QMenu(&form);
  menu->setProperty(SkinDataNameProperty, "menu");
  ApplySkin(&form, Parse("[menu]\nhover=#111111\n"));
  ApplySkin(&form, Parse("[gauge]\nbackground=#0f1217\nbar=#2f8cff\n[menu]\nhover=#1d6f9a\n"));   // the later skin counts
  const QImage shot = gauge->grab().toImage();
  // At value 50 of 0..100 on a 200-pixel gauge, x=40 lies in the filled part (bar colour) and
  // x=160 lies in the rest (background colour).
  EXPECT_EQ(shot.pixelColor(40, 10), QColor(0x2f, 0x8c, 0xff));
  EXPECT_EQ(shot.pixelColor(160, 10), QColor(0x0f, 0x12, 0x17));
  ASSERT_TRUE(SkinLookOf(menu).has_value());
  EXPECT_EQ(SkinLookOf(menu)->hover, QColor(0x1d, 0x6f, 0x9a));
  EXPECT_TRUE(menu->styleSheet().isEmpty());
}

// The form is shown and activated so that setFocus takes effect. The ring must be absent without
// focus and present with tab focus. The button has no focus key, so its ring is expected in its
// border colour. The panel's ring uses its focus key.
TEST(SkinStyle, TheControlWithTheKeyboardFocusShowsARingInTheSkinsColours) {
  EnsureApplication();
  QWidget form;
  form.resize(200, 80);
  auto* button = new QPushButton("OK", &form);
  button->setProperty(SkinDataNameProperty, "button");
  button->setGeometry(0, 0, 80, 30);
  auto* panel = new QFrame(&form);
  panel->setProperty(SkinDataNameProperty, "panel_labbg");
  panel->setFocusPolicy(Qt::StrongFocus);
  panel->setGeometry(90, 0, 110, 26);
  ApplySkin(&form, Parse("[button]\nbackground=#202020\nborder=#22c8ff\nhover=#22c8ff\n"
                         "[panel_labbg]\nbackground=#0b0d11\nborder=#2f3642\nfocus=#ffd24a\n"));
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  struct Case {
    QWidget* w;
    QColor ring;
  };
  const Case cases[] = {{button, QColor(0x22, 0xc8, 0xff)}, {panel, QColor(0xff, 0xd2, 0x4a)}};
  for (const Case& c : cases) {
    const QPoint onRing(3, c.w->height() / 2);   // the left side, a pixel inside the border
    // The button's hover colour equals its ring colour, so hover is cleared to keep the unfocused
    // check meaningful.
    c.w->setAttribute(Qt::WA_UnderMouse, false);   // wherever the pointer is: no hover colour
    c.w->clearFocus();
    EXPECT_NE(c.w->grab().toImage().pixelColor(onRing), c.ring) << c.w->property(SkinDataNameProperty).toString().toStdString();
    c.w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(c.w->hasFocus());
    EXPECT_EQ(c.w->grab().toImage().pixelColor(onRing), c.ring) << c.w->property(SkinDataNameProperty).toString().toStdString();
  }
}

// ReadPictureFile is expected to pick the format from the file's bytes, not its suffix. A PNG
// named .bmp and a BMP with no suffix both read. A file with only a PNG header, a missing file and
// a FIFO give null images.
TEST(PictureFiles, ReadByTheirNameAndStillWhenMisnamed) {
  EnsureApplication();
  QTemporaryDir dir;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(QColor(0x12, 0x34, 0x56));
  ASSERT_TRUE(picture.save(dir.filePath("plain.png"), "PNG"));
  ASSERT_TRUE(picture.save(dir.filePath("misnamed.bmp"), "PNG"));   // PNG bytes under a BMP name
  ASSERT_TRUE(picture.save(dir.filePath("noname"), "BMP"));
  QFile broken(dir.filePath("broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("\x89PNG\r\n\x1a\n not a picture");
  broken.close();
  for (const char* name : {"plain.png", "misnamed.bmp", "noname"})
    EXPECT_EQ(ReadPictureFile(dir.filePath(name)).pixelColor(1, 1), QColor(0x12, 0x34, 0x56)) << name;
  // A FIFO under a picture's name is refused at once, not waited on for a writer.
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.bmp")).constData(), 0600), 0);
  for (const char* name : {"broken.png", "missing.png", "fifo.bmp"}) EXPECT_TRUE(ReadPictureFile(dir.filePath(name)).isNull()) << name;
}

TEST(SkinFiles, ShippedSkinsNameEverySkinnedControl) {
  // The skin files installed with the programs, as the build tree holds them.
  const QString folder = QStringLiteral(V72_TEST_BIN_DIR "/../share/veltrain712/skin");
  struct Case {
    const char* file;
    std::vector<QString> names;
  };
  std::vector<QString> main = {"form", "mainmenubar", "menu", "toolpanel", "toolbutton1", "toolbutton2",
                               "toolbutton3", "toolbutton4", "panel_bg", "panel_labbg", "button"};
  // Adds button_k1 through button_k15, giving 26 names in all.
  for (int k = 1; k <= 15; ++k) main.push_back(QStringLiteral("button_k%1").arg(k));
  const Case cases[] = {
      {"skin.ini", main},
      {"popskin.ini", {"form", "gauge", "label", "button", "button_reckey", "button_modify_up", "button_modify_dn",
                       "button_modify_ins", "button_modify_del", "panel", "panel_edtbg", "radiobox1", "timeline"}},
      {"about.ini", {"form", "label"}},
  };
  for (const Case& c : cases) {
    const SkinData skin = SkinData::Load(folder + "/" + c.file);
    ASSERT_FALSE(skin.Empty()) << c.file;
    for (const QString& name : c.names) EXPECT_TRUE(skin.Has(name)) << c.file << ": " << name.toStdString();
  }
  for (int k = 0; k <= 15; ++k) {
    // k == 0 selects the unlit keypad; k from 1 to 15 selects P1 to P15, and each must be 246x279
    // and 8-bit indexed.
    const QString name = k == 0 ? QStringLiteral("keypad.bmp") : QStringLiteral("P%1.bmp").arg(k);
    const QImage picture(folder + "/" + name);
    EXPECT_EQ(picture.size(), QSize(246, 279)) << name.toStdString();
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8) << name.toStdString();
  }
}

// Each lit picture is compared with the unlit keypad after both are converted to 32-bit RGB, so
// the palette does not affect the comparison.
TEST(SkinFiles, PictureKLightsKeyKBesideItsButton) {
  // The picture sits at 20,80 in the main window; key k's button row is at these heights, keys
  // 1-8 in the left column and 9-15 in the right one. What P<k> changes against the unlit
  // keypad must lie on key k's row and column, and reach no other row.
  const QString folder = QStringLiteral(V72_TEST_BIN_DIR "/../share/veltrain712/skin");
  const int rows[8] = {83, 119, 153, 187, 221, 255, 289, 323};
  const QImage unlit = QImage(folder + "/keypad.bmp").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(unlit.isNull());
  for (int k = 1; k <= 15; ++k) {
    const QImage lit = QImage(folder + QStringLiteral("/P%1.bmp").arg(k)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(lit.size(), unlit.size()) << k;
    QRect changed;
    for (int y = 0; y < lit.height(); ++y)
      for (int x = 0; x < lit.width(); ++x)
        if (lit.pixel(x, y) != unlit.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty()) << "P" << k << " lights nothing";
    // Keys 1 to 8 take rows 0 to 7 and keys 9 to 15 take rows 0 to 6. For example, key 9 shares
    // row 0 with key 1.
    const int row = k <= 8 ? k - 1 : k - 9;
    // Shifts from window coordinates to picture coordinates by subtracting 80, then moves 15 down.
    // For example, row 0 gives 83 - 80 + 15 = 18.
    const int centreY = rows[row] - 80 + 15;
    EXPECT_TRUE(changed.top() <= centreY && centreY <= changed.bottom()) << "P" << k;
    // The centre of every other row must fall outside the changed span, so the lit area stays on a
    // single row.
    for (int other = 0; other < 8; ++other) {
      if (other != row) {
        EXPECT_FALSE(changed.top() <= rows[other] - 80 + 15 && rows[other] - 80 + 15 <= changed.bottom()) << "P" << k;
      }
    }
    // x = 123 in the picture divides the columns: left-column keys change only pixels left of it,
    // right-column keys only pixels right of it.
    EXPECT_TRUE(k <= 8 ? changed.right() < 123 : changed.left() > 123) << "P" << k << " column";
  }
}

// A program inside a "bin" folder has that folder's parent as its installation. A program anywhere
// else has its own folder. The data directory adds "share/..." to the installation folder. The
// open command quotes the sibling tool's path and a "%1" placeholder. An empty path gives no
// answer.
TEST(SystemPaths, AnswersFromWhereTheProgramIs) {
  EXPECT_EQ(paths::InstallationFolder("/opt/v72/bin/V72CmdLoader"), QString("/opt/v72"));
  EXPECT_EQ(paths::DataDirectory("/opt/v72/bin/V72CmdLoader"), "/opt/v72/share/veltrain712");
  EXPECT_EQ(paths::InstallationFolder("/home/u/tools/V72CmdLoader"), QString("/home/u/tools"));
  EXPECT_EQ(paths::ProfileOpenCommand("/opt/v72/bin/V72CmdLoader"), QString("\"/opt/v72/bin/KeyCfgTool\" \"%1\""));
  EXPECT_FALSE(paths::InstallationFolder(QString()).has_value());
}
