// The pages on a real desktop after the device model changed: going through them and clicking
// into their fields asks nothing and reports nothing.
#include <QString>
#include <QStringList>

#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

// Catches: a page switch that moves the keyboard focus into the first field of the new page, so
// that the next click elsewhere "leaves" a field the user never typed into, commits the value it
// shows and raises a range message.
//
// The QOR21 holds one value the program would refuse as an entry: an input supervision tolerance
// of 6.0 % (the program takes 0.2 to 5.0 %), in the first field of the page "Überwachung". A
// device may well hold such a value (set by other means); only typing a new one may be refused.
TEST_F(DesktopTest, PagesAfterAModelChangeRaiseNoMessage) {
  // One bus: a VAQ21 at address 1, a QOR21 at address 2.
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}, {2, "QOR21", "22222222"}}));
  ASSERT_TRUE(bus(3).ok("set 2 1074 60"));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  ASSERT_TRUE(read_device());

  // Address 2 from the address list: open it by a click, one down, Return.
  ASSERT_TRUE(click_control("cmb_mod_addr"));
  ASSERT_TRUE(wait_popup()) << "the address list does not open";
  ASSERT_TRUE(keys({"Down", "Return"}));
  ASSERT_TRUE(wait_no_popup());
  ASSERT_TRUE(shows_text("cmb_mod_addr", "2", {"1", "3"}));
  int questions = 0;
  ASSERT_TRUE(read_device(&questions));  // a question here is the read's own fault (read_test.cpp)
  ASSERT_TRUE(shows_text("pnl_dev_type", "QOR21", {"VAQ21"})) << "the model did not change";
  std::string why;
  ASSERT_TRUE(ref_->mirror_device(bus(3), 2, &why)) << why;
  snapshot("qor21_read");

  // Every page whose tab is shown, the calibration pages inside "Kalibrierung" included; on each
  // a click on an empty spot and into a few fields: the second and the last first, so that the
  // first field, where a page switch may have put the focus, is left by a click elsewhere; then
  // the first.
  std::vector<std::pair<QString, QString>> pages;  // (page to show, tab to click)
  for (const QString& p : ref_->visible_pages("pg_main")) {
    pages.emplace_back(p, p);
    if (p == QLatin1String("tab_calib"))
      for (const QString& c : ref_->visible_pages("pg_calib")) pages.emplace_back(c, c);
  }
  ASSERT_GE(pages.size(), 5u) << "the reference shows too few pages for a QOR21";
  for (const auto& [page, tab] : pages) {
    SCOPED_TRACE("page " + page.toStdString());
    ASSERT_TRUE(click_tab(tab));
    ASSERT_TRUE(shows_page(page));
    std::vector<std::string> done{"tab"};
    if (const auto spot = ref_->empty_spot(page)) {
      ASSERT_TRUE(click_at(client_origin() + *spot, "an empty spot"));
      done.push_back("empty spot");
    }
    const QStringList fields = ref_->fields_on(page);
    QStringList picks;
    for (int i : {1, static_cast<int>(fields.size()) - 1, 0})
      if (i >= 0 && i < fields.size() && !picks.contains(fields[i])) picks << fields[i];
    for (const QString& f : picks) {
      ASSERT_TRUE(click_control(f));
      done.push_back(f.toStdString());
    }
    if (const auto d = dialog_within(kPageQuietMs)) {
      std::string steps;
      for (const auto& s : done) steps += (steps.empty() ? "" : ", ") + s;
      const std::string shot = snapshot("message_on_" + page.toStdString());
      ADD_FAILURE() << "a \"" << caption_of(*d) << "\" dialog came up on the page " << page.toStdString()
                    << " after the clicks: " << steps << "; screen: " << shot;
      return;
    }
  }
  // A message of the last clicks may come late on a busy machine; it waits for an answer.
  if (const auto d = dialog_within(3 * kSettleMs))
    ADD_FAILURE() << "a \"" << caption_of(*d)
                  << "\" dialog came up after the last page; screen: " << snapshot("late_message");
  snapshot("all_pages");
}

}  // namespace
}  // namespace kvl::desktop
