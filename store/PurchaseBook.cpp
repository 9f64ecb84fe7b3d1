/*
 * Holds the purchase records and the granted transaction ids in two vectors and copies them whole
 * to and from one preference value. The methods that add, find or remove call load() first, which
 * does nothing once _loaded is set; changes reach the store only through save(). New entries go to
 * the back and the stored order is kept, so trim and addGranted find the oldest at the front.
 */
#include "store/PurchaseBook.h"

#include <algorithm>
#include <cmath>

#include "state/Numbers.h"
#include "state/QDUserDefaults.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// The keys must match those in recordFrom: a field stored under another key reads back as 0, empty
// or false, and a record without its product or number is dropped on loading.
Value recordValue(const PendingPurchase& r) {
    ValueMap m;
    m["product"] = r.productId;
    m["screen"] = static_cast<int>(r.screen);
    m["pack"] = r.pack;
    m["credits"] = r.credits;
    m["price"] = r.price;
    m["vipPoints"] = r.vipPoints;
    m["scratchCards"] = r.scratchCards;
    m["freeScratchCards"] = r.freeScratchCards;
    m["label"] = r.label;
    // Stored as a double, which holds whole numbers exactly up to 2^53.
    m["number"] = static_cast<double>(r.number);
    m["state"] = static_cast<int>(r.state);
    m["path"] = static_cast<int>(r.path);
    m["transaction"] = r.transactionId;
    m["echoClosed"] = r.echoClosed;
    m["saved"] = r.saved;
    m["purchaseTimesAfter"] = r.purchaseTimesAfter;
    m["tierAfter"] = r.tierAfter;
    return Value(std::move(m));
}

// A missing key or a value that is not finite gives 0, so the integer casts and clamps of the
// callers never meet NaN or infinity.
double number(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    if (it == m.end()) return 0;
    const double v = it->second.asDouble();
    return std::isfinite(v) ? v : 0;
}

std::string text(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

// A stored record; false when it is not one (no product or number).
bool recordFrom(const ValueMap& m, PendingPurchase& r) {
    r.productId = text(m, "product");
    r.number = static_cast<long long>(number(m, "number"));
    if (r.productId.empty() || r.number <= 0) return false;
    const int screen = clampToInt32(number(m, "screen"));
    // The range is checked before the cast: a stored 9 becomes None, since the kinds run from 0 to
    // 8.
    r.screen = screen >= 0 && screen < kPurchaseScreenCount ? static_cast<PurchaseScreen>(screen) : PurchaseScreen::None;
    r.pack = clampToInt32(number(m, "pack"));
    r.credits = number(m, "credits");
    r.price = number(m, "price");
    r.vipPoints = number(m, "vipPoints");
    r.scratchCards = clampToInt32(number(m, "scratchCards"));
    r.freeScratchCards = clampToInt32(number(m, "freeScratchCards"));
    r.label = text(m, "label");
    // Only 1 reads as Granted; a missing or unknown state falls back to Open.
    r.state = clampToInt32(number(m, "state")) == 1 ? PendingPurchase::State::Granted : PendingPurchase::State::Open;
    const int path = clampToInt32(number(m, "path"));
    r.path = path == 1 ? PendingPurchase::Path::Store : path == 2 ? PendingPurchase::Path::Java : PendingPurchase::Path::None;
    r.transactionId = text(m, "transaction");
    auto flag = [&m](const char* key) {
        auto it = m.find(key);
        return it != m.end() && it->second.asBool();
    };
    r.echoClosed = flag("echoClosed");
    r.saved = flag("saved");
    r.purchaseTimesAfter = clampToInt32(number(m, "purchaseTimesAfter"));
    r.tierAfter = clampToInt32(number(m, "tierAfter"));
    return true;
}

}  // namespace

void PurchaseBook::load() {
    if (_loaded) return;
    _loaded = true;
    _records.clear();
    _granted.clear();
    _next = 1;
    const ValueMap stored = QDUserDefaults::standardUserDefaults()->dictionaryForKey(kPreferenceKey);
    if (auto it = stored.find("records"); it != stored.end()) {
        for (const Value& v : it->second.asValueVector()) {
            PendingPurchase r;
            if (recordFrom(v.asValueMap(), r)) _records.push_back(std::move(r));
        }
    }
    if (auto it = stored.find("granted"); it != stored.end())
        for (const Value& v : it->second.asValueVector())
            if (!v.asString().empty()) _granted.push_back(v.asString());
    _next = std::max(1LL, static_cast<long long>(number(stored, "next")));
    // The next number must lie above each loaded record, or two records could share one. With a
    // stored "next" of 5 and a record numbered 7, _next becomes 8.
    for (const PendingPurchase& r : _records) _next = std::max(_next, r.number + 1);
}

void PurchaseBook::save() {
    ValueVector records;
    for (const PendingPurchase& r : _records) records.push_back(recordValue(r));
    ValueVector granted;
    for (const std::string& id : _granted) granted.emplace_back(id);
    ValueMap stored;
    stored["records"] = Value(std::move(records));
    stored["granted"] = Value(std::move(granted));
    stored["next"] = static_cast<double>(_next);
    QDUserDefaults::standardUserDefaults()->setObject(Value(std::move(stored)), kPreferenceKey);
}

// Changes not yet written by save() are lost.
void PurchaseBook::forget() {
    _loaded = false;
    _records.clear();
    _granted.clear();
    _next = 1;
}

PendingPurchase& PurchaseBook::add(PendingPurchase record) {
    load();
    // From here on, a report for this product is not to be taken as the echo of an older grant,
    // because it may belong to the new purchase.
    for (PendingPurchase& r : _records)
        if (r.productId == record.productId && r.state == PendingPurchase::State::Granted) r.echoClosed = true;
    // Number, state and path are set here whatever the caller passed in.
    record.number = _next++;
    record.state = PendingPurchase::State::Open;
    record.path = PendingPurchase::Path::None;
    const long long number = record.number;
    _records.push_back(std::move(record));
    trim(number);
    // Looked up again because trim may have erased entries and moved this one; it is found, since
    // trim spares `keep`. The reference holds only until the records are next added to or removed
    // from, so keep the number for longer use.
    return *find(number);
}

PendingPurchase* PurchaseBook::find(long long number) {
    load();
    for (PendingPurchase& r : _records)
        if (r.number == number) return &r;
    return nullptr;
}

void PurchaseBook::remove(long long number) {
    load();
    _records.erase(std::remove_if(_records.begin(), _records.end(), [number](const PendingPurchase& r) { return r.number == number; }),
                   _records.end());
}

// An empty id never counts as granted. This reads memory without loading, so load() must have run
// before.
bool PurchaseBook::granted(const std::string& transactionId) const {
    return !transactionId.empty() && std::find(_granted.begin(), _granted.end(), transactionId) != _granted.end();
}

void PurchaseBook::addGranted(const std::string& transactionId) {
    load();
    // An id already held keeps its place and does not become the newest.
    if (transactionId.empty() || granted(transactionId)) return;
    _granted.push_back(transactionId);
    // With 257 ids the range to erase is the first one alone, leaving the newest 256.
    if (_granted.size() > kGrantedIdLimit) _granted.erase(_granted.begin(), _granted.end() - kGrantedIdLimit);
}

void PurchaseBook::forgetGranted(const std::string& transactionId) {
    load();
    _granted.erase(std::remove(_granted.begin(), _granted.end(), transactionId), _granted.end());
}

void PurchaseBook::trim(long long keep) {
    // Finished grants first (saved, and no echo to wait for), then open records of earlier runs;
    // the record just added and grants still to be saved stay.
    auto dropFirst = [this, keep](auto&& droppable) {
        while (_records.size() > kRecordLimit) {
            auto it = std::find_if(_records.begin(), _records.end(),
                                   [&](const PendingPurchase& r) { return r.number != keep && droppable(r); });
            // Nothing more fits this pass, so the next one goes on with its wider or different
            // condition.
            if (it == _records.end()) return;
            _records.erase(it);
        }
    };
    dropFirst([](const PendingPurchase& r) { return r.state == PendingPurchase::State::Granted && r.saved && r.echoClosed; });
    dropFirst([](const PendingPurchase& r) { return r.state == PendingPurchase::State::Granted && r.saved; });
    // Grants not yet saved match no pass, so the book can stay above kRecordLimit while they wait.
    dropFirst([](const PendingPurchase& r) { return r.state == PendingPurchase::State::Open; });
}
