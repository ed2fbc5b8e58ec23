/*
 * Turns JSON from the interface into the small records and the records back into JSON. Reading is
 * strict about types and lengths and stops at the first fault, with a text that says what was
 * found and what was expected. Workspace and MiniShape may each come as an object with named
 * fields or as an array with the fields in fixed order; writing uses the object form. Page and
 * destination names come from two tables indexed by the enum values, and pages are read back
 * through the same table.
 */
#include "plinkard/commands/records.hpp"

namespace plinkard::commands {

namespace {

// Must keep the order of Page: page_name indexes it by value and read_page turns the position
// found back into a Page.
constexpr std::array<std::string_view, 7> kPages = {"home",       "studio",  "volume",  "player",
                                                    "appearance", "hotkeys", "settings"};
constexpr std::array<std::string_view, 7> kDestinations = {"restore",   "home",          "settings", "player",
                                                           "mini-home", "mini-settings", "quit"};

// Built from the table, so a new page name shows up in the error text by itself.
std::string expected_pages() {
  std::string s;
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    if (i) s += ", ";
    s += "`" + std::string(kPages[i]) + "`";
  }
  return s;
}

// Integers are accepted too and become doubles, so 120 reads as 120.0; the string "120" is
// refused.
fw::Result<double> read_f64(const OJson& v) {
  if (!v.is_number()) return fw::error("invalid type: " + describe_unexpected(v) + ", expected f64");
  return v.get<double>();
}

}  // namespace

// at() throws std::out_of_range for a value past the table, such as a Page made from kNoPage.
std::string_view page_name(Page p) { return kPages.at(std::size_t(p)); }
std::string_view destination_name(MenuDestination d) { return kDestinations.at(std::size_t(d)); }

// Matches names exactly, with case: "volume" is at index 2 and gives Page::Volume, while "Volume"
// is an unknown variant. The object {"volume":null} gives the same page as the plain string.
fw::Result<Page> read_page(const OJson& v) {
  const OJson* name = &v;
  OJson key;
  if (v.is_object()) {
    // A unit variant may also come as {"name": null}.
    if (v.size() != 1 || !v.begin().value().is_null())
      return fw::error("invalid type: map, expected value of enum Page");
    // Copied into a local because `name`, and later `s`, point at it until the return.
    key = v.begin().key();
    name = &key;
  }
  if (!name->is_string())
    return fw::error("invalid type: " + describe_unexpected(*name) + ", expected value of enum Page");
  const std::string& s = name->get_ref<const std::string&>();
  for (std::size_t i = 0; i < kPages.size(); ++i)
    if (s == kPages[i]) return Page(i);
  return fw::error("unknown variant `" + s + "`, expected one of " + expected_pages());
}

// Both {"page":"volume","scrollTop":120} and ["volume",120] give page Volume at 120.0. Either form
// needs both values; there is no default for a field left out.
fw::Result<Workspace> read_workspace(const OJson& v) {
  Workspace w;
  if (v.is_object()) {
    bool have_page = false, have_scroll = false;
    // Fields are checked in the order they are met, so a bad or unknown field is reported before a
    // missing one.
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "page") {
        if (have_page) return fw::error("duplicate field `page`");
        auto p = read_page(it.value());
        if (!p) return fw::error(p.error());
        w.page = *p;
        have_page = true;
      } else if (it.key() == "scrollTop") {
        if (have_scroll) return fw::error("duplicate field `scrollTop`");
        auto d = read_f64(it.value());
        if (!d) return fw::error(d.error());
        w.scroll_top = *d;
        have_scroll = true;
      } else {
        return fw::error("unknown field `" + it.key() + "`, expected `page` or `scrollTop`");
      }
    }
    // An empty object reaches this point and is reported as lacking `page`, the first of the two.
    if (!have_page) return fw::error("missing field `page`");
    if (!have_scroll) return fw::error("missing field `scrollTop`");
    return w;
  }
  if (v.is_array()) {
    if (v.size() != 2)
      return fw::error("invalid length " + std::to_string(v.size()) + ", expected struct Workspace with 2 elements");
    auto p = read_page(v[0]);
    if (!p) return fw::error(p.error());
    auto d = read_f64(v[1]);
    if (!d) return fw::error(d.error());
    return Workspace{*p, *d};
  }
  return fw::error("invalid type: " + describe_unexpected(v) + ", expected struct Workspace");
}

OJson workspace_json(const Workspace& w) {
  OJson j = OJson::object();
  j["page"] = page_name(w.page);
  j["scrollTop"] = w.scroll_top;
  return j;
}

std::string write_workspace(const Workspace& w) { return workspace_json(w).dump(); }

// Accepts an object with width, height and radii, or the array [width, height, radii]. Unlike
// read_workspace it lets unknown keys pass.
fw::Result<MiniShape> read_mini_shape(const OJson& v) {
  MiniShape s;
  // Writes straight into `s` as it goes. A failure half way leaves some pairs filled, which does
  // no harm because both callers then return the error and drop `s`.
  auto read_radii = [&](const OJson& r) -> fw::Status {
    if (!r.is_array()) return fw::error("invalid type: " + describe_unexpected(r) + ", expected an array of length 4");
    if (r.size() != 4)
      return fw::error("invalid length " + std::to_string(r.size()) + ", expected an array of length 4");
    for (std::size_t i = 0; i < 4; ++i) {
      const OJson& pair = r[i];
      if (!pair.is_array())
        return fw::error("invalid type: " + describe_unexpected(pair) + ", expected an array of length 2");
      if (pair.size() != 2)
        return fw::error("invalid length " + std::to_string(pair.size()) + ", expected an array of length 2");
      for (std::size_t k = 0; k < 2; ++k) {
        auto d = read_f64(pair[k]);
        if (!d) return fw::error(d.error());
        s.radii[i][k] = *d;
      }
    }
    return {};
  };
  if (v.is_object()) {
    bool have_w = false, have_h = false, have_r = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      if (k == "width" || k == "height") {
        // One branch serves both fields: the reference picks the flag that belongs to the key, and
        // the same test below picks the member.
        bool& have = k == "width" ? have_w : have_h;
        if (have) return fw::error("duplicate field `" + k + "`");
        auto d = read_f64(it.value());
        if (!d) return fw::error(d.error());
        (k == "width" ? s.width : s.height) = *d;
        have = true;
      } else if (k == "radii") {
        if (have_r) return fw::error("duplicate field `radii`");
        fw::Status st = read_radii(it.value());
        if (!st) return fw::error(st.error());
        have_r = true;
      }
      // Other keys are the page's own business.
    }
    // Reported in a fixed order, so {} names `width` even though all three are absent.
    if (!have_w) return fw::error("missing field `width`");
    if (!have_h) return fw::error("missing field `height`");
    if (!have_r) return fw::error("missing field `radii`");
    return s;
  }
  if (v.is_array()) {
    if (v.size() != 3)
      return fw::error("invalid length " + std::to_string(v.size()) + ", expected struct MiniShape with 3 elements");
    auto w = read_f64(v[0]);
    if (!w) return fw::error(w.error());
    auto h = read_f64(v[1]);
    if (!h) return fw::error(h.error());
    s.width = *w;
    s.height = *h;
    // Radii come last here, so a bad width or height is reported before them.
    fw::Status st = read_radii(v[2]);
    if (!st) return fw::error(st.error());
    return s;
  }
  return fw::error("invalid type: " + describe_unexpected(v) + ", expected struct MiniShape");
}

OJson open_request_json(const OpenRequest& r) {
  OJson j = OJson::object();
  j["id"] = r.id;
  j["destination"] = destination_name(r.destination);
  // The key is written even without a workspace: a MiniHome request with none has destination
  // "mini-home" and workspace null, so a page can count on the field being there.
  j["workspace"] = r.workspace ? workspace_json(*r.workspace) : OJson(nullptr);
  return j;
}

std::string write_open_request(const OpenRequest& r) { return open_request_json(r).dump(); }

OJson cancel_request_json(const CancelRequest& r) {
  OJson j = OJson::object();
  j["id"] = r.id;
  // The page sees camel case, as with scrollTop; renaming the C++ member must not change this key.
  j["cancelOnly"] = r.cancel_only;
  return j;
}

std::string write_cancel_request(const CancelRequest& r) { return cancel_request_json(r).dump(); }

}  // namespace plinkard::commands
