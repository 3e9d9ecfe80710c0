// The authorities of the company's default tax group, which the views that
// keep default line classes (source codes, distribution codes and sets)
// check those classes against.
//
// FetchDefaultTaxInfo reads the options (QM0001, record "QM01", its tax
// group DFTAXGROUP) and the group's authorities for purchases (class type
// 2) and sales (class type 1) in TX0003, through the caller's stand-alone
// subview slots. The options slot is closed again afterwards: the views
// read it only here. A failure writes one trace line ("QMSRCE -
// FetchDefaultTaxInfo - ...", the name the views share) and leaves every
// authority blank, so that every class is then accepted; it never fails
// the caller. Nothing of the caller's record changes.
#pragma once

#include <array>
#include <string>

#include "framework/instance.h"

namespace qm::setup {

inline constexpr int kTaxAuthorities = 5;

// Blank where the group names no authority.
struct DefaultTaxAuthorities {
  std::array<std::string, kTaxAuthorities> purchases, sales;
};

DefaultTaxAuthorities FetchDefaultTaxInfo(framework::Instance& in, int options_slot,
                                          int groups_slot);

}  // namespace qm::setup
