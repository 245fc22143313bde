#include "pack/trade_rules.h"

#include "base/text/text.h"

namespace pack {
namespace {

/// A package of a single entry: what it holds, and how many.
struct Single {
  int64_t item = 0, count = 0;
};

/// One way of an offer: `paid` of one thing for `got` of another.
struct Deal {
  int64_t offer;
  Single paid, got;
};

class TradeRules {
 public:
  explicit TradeRules(const ContentRows& rows)
      : m_Packages(rows.Of("ResourcePackageTable")), m_Offers(rows.Of("TwResourceConversionTable")) {}

  void Check() {
    std::vector<Deal> deals;
    for (const auto& [key, offer] : m_Offers.All()) {
      if (Numbers(offer, "entities").empty()) continue;  // a formula that no shop runs
      const Single got = SingleOf(Number(&offer, "output"));
      if (got.count < 1) continue;
      for (const int64_t input : Numbers(offer, "input")) {
        const Single paid = SingleOf(input);
        if (paid.count >= 1 && paid.item != got.item) deals.push_back({TidOf(offer), paid, got});
      }
    }
    // A sale of an item for a currency, and a purchase of it back for more of that currency than it cost.
    for (const Deal& sale : deals) {
      for (const Deal& back : deals) {
        if (back.paid.item != sale.got.item || back.got.item != sale.paid.item) continue;
        // The price of one each way: sale.paid.count / sale.got.count, and back.got.count / back.paid.count.
        if (back.got.count * sale.got.count <= sale.paid.count * back.paid.count) continue;
        throw ContentError(Format(
            "{0}: TwResourceConversionTable row {1}: it gives {2} of {3} for {4} of {5}, and the offer {6} ({7}) "
            "gives {8} of {5} for {9} of {3}: bought and sold again, {5} would pay {3} without end",
            m_Offers.PlaceOf(back.offer), back.offer, back.got.count, back.got.item, back.paid.count, back.paid.item,
            sale.offer, m_Offers.PlaceOf(sale.offer), sale.got.count, sale.paid.count));
      }
    }
  }

 private:
  Single SingleOf(int64_t package) const {
    const Json* row = m_Packages.Find(package);
    if (!row) return {};
    const std::vector<int64_t> items = Numbers(*row, "resource"), counts = Numbers(*row, "count");
    if (items.size() != 1 || counts.size() != 1) return {};
    return {items.front(), counts.front()};
  }

  const TableRows& m_Packages;
  const TableRows& m_Offers;
};

}  // namespace

void CheckTrades(const ContentRows& rows) { TradeRules(rows).Check(); }

}  // namespace pack
