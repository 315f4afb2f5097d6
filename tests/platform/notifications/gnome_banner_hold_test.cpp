#include "platform/notifications/gnome_banner_hold.h"

#include <gtest/gtest.h>

#include <QString>

#include <gio/gio.h>

#include <memory>
#include <string>

namespace kestrow::platform {
namespace {

// GNOME's real setting, with Debian's schema, in GSettings' memory back-end: what the hold writes
// is read back through a GSettings object of the test's own, as the desktop would read it.
class GnomeBannerHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Before GSettings' first use in the process, which picks the back-end once.
    qputenv("GSETTINGS_BACKEND", "memory");
    _settings.reset(g_settings_new(GnomeBannerHold::schema));
    setBanners(true);
  }

  bool banners() const { return g_settings_get_boolean(_settings.get(), GnomeBannerHold::key) != FALSE; }
  void setBanners(bool shown) {
    g_settings_set_boolean(_settings.get(), GnomeBannerHold::key, shown ? TRUE : FALSE);
    g_settings_sync();
  }

 private:
  std::unique_ptr<GSettings, decltype(&g_object_unref)> _settings{nullptr, &g_object_unref};
};

TEST_F(GnomeBannerHoldTest, TurnsBannersOffWhileHeldAndPutsBackWhatTheyWere) {
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "banners shown" : "banners already off");
    setBanners(before);
    GnomeBannerHold hold(QStringLiteral("ubuntu:GNOME"));
    EXPECT_EQ(hold.available(), true);
    EXPECT_EQ(hold.how(), "GNOME");
    const std::string note = hold.putBackNote();
    hold.hold();
    EXPECT_TRUE(hold.held());
    EXPECT_FALSE(banners());
    // A second hold is the same one: it does not take "off" for what to put back.
    hold.hold();
    EXPECT_EQ(hold.putBackNote(), note);
    hold.release();
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(banners(), before);
    // Nothing held: nothing to put back, whatever the person set since.
    setBanners(!before);
    hold.release();
    EXPECT_EQ(banners(), !before);
  }
}

TEST_F(GnomeBannerHoldTest, ANoteLeftByARunThatEndedHeldPutsBannersBack) {
  std::string note;
  {
    GnomeBannerHold crashed(QStringLiteral("GNOME"));
    note = crashed.putBackNote();
    crashed.hold();
  }  // gone without a release, as after kill -9
  ASSERT_FALSE(banners());
  GnomeBannerHold next(QStringLiteral("GNOME"));
  // Notes it does not understand are left alone.
  for (const std::string& other : {std::string(), std::string("org.gnome.desktop.notifications show-banners maybe"),
                                   std::string("org.example other true")}) {
    next.putBack(other);
    EXPECT_FALSE(banners()) << other;
  }
  next.putBack(note);
  EXPECT_TRUE(banners());
  EXPECT_FALSE(next.held());
}

TEST_F(GnomeBannerHoldTest, IsNotOfferedOutsideGnomeAndTouchesNothingThere) {
  for (const char* desktop : {"KDE", "XFCE", "", "GNOME-Flashback-but-not"}) {
    SCOPED_TRACE(desktop);
    GnomeBannerHold hold{QString::fromUtf8(desktop)};
    bool told = true;
    const auto listening = hold.onAvailabilityKnown([&](bool available) { told = available; });
    EXPECT_EQ(hold.available(), false);
    EXPECT_FALSE(told);
    EXPECT_EQ(hold.how(), "");
    EXPECT_EQ(hold.putBackNote(), "");
    hold.hold();
    hold.putBack("org.gnome.desktop.notifications show-banners false");
    EXPECT_FALSE(hold.held());
    EXPECT_TRUE(banners());
  }
}

}  // namespace
}  // namespace kestrow::platform
