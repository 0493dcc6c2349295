/*
 * Turns one game's trace of JSON lines into a GameRecord, and writes such records to JSON and
 * back. ReadTrace passes each parsed object to a TraceReader: Read updates the running state event
 * by event, and Finish, called once after the last line, derives the time spans and the outcome.
 * The trace supplies neither seed, skill nor detail, so a record fresh from ReadTrace holds their
 * defaults. SortGames orders finished records for output.
 */
#include "app/simulate/game_record.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace app::simulate {
namespace {

constexpr const char* kUnknownKind = "unknown";

// Trace times are stamped to the millisecond; so are the spans between them.
double Millis(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// Gives the fallback when the key is absent or its value has another JSON type, so get is not
// called on a mismatched type and cannot throw for it. A fraction read as an integer loses its
// decimals: 2.7 becomes 2.
template <class T>
T Field(const nlohmann::json& line, const char* name, T fallback) {
  auto it = line.find(name);
  if (it == line.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->template get<std::string>() : fallback;
  } else if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->template get<bool>() : fallback;
  } else {
    return it->is_number() ? it->template get<T>() : fallback;
  }
}

// Follows one trace through its events.
class TraceReader {
 public:
  void Read(const nlohmann::json& line) {
    const std::string event = Field<std::string>(line, "event", "");
    // An event without a time is taken to happen at the time of the one before it.
    const double t = Field<double>(line, "t", last_);
    // After the win the game is over: nothing later changes its figures.
    if (event.empty() || won_ || gaveUp_) return;
    // Samples due before t must be stored while balance_ still holds the old value. With a start
    // at 10 and the balance going from 100 to 80 at 20, the samples for 10 and 15 get 100; the one
    // for 20 waits for a later event or Finish, so that it sees 80.
    if (started_) SampleBefore(t);
    last_ = t;
    lastFrame_ = Field<int64_t>(line, "frame", lastFrame_);
    if (event == "game_start") {
      if (started_) return;
      started_ = true;
      start_ = t;
      startFrame_ = lastFrame_;
      // Without a money field the start keeps the balance from any money_changed seen before play.
      balance_ = Field<int>(line, "money", balance_);
      r_.moneyStart = balance_;
      r_.playedLevel = Field<int>(line, "level", 0);
    } else if (event == "wave_start") {
      // A wave lasts until the next one starts, so the open one must be closed before waveStart_
      // is overwritten.
      EndWave(t);
      waveOpen_ = true;
      waveStart_ = t;
    } else if (event == "game_win") {
      if (!started_) return;
      won_ = true;
      end_ = t;
      EndWave(t);
    } else if (event == "gave_up") {
      if (!started_) return;
      gaveUp_ = true;
      // Unlike a win, giving up does not close the open wave, so the unfinished wave stays out of
      // the record.
      end_ = t;
    } else if (event == "money_changed") {
      balance_ = Field<int>(line, "balance", balance_);
    } else if (event == "obstacle_spawned") {
      // Traps restored before play are not bought; every trap after the press on play is.
      if (started_) ++r_.bought[Field<std::string>(line, "type", kUnknownKind)];
    } else if (event == "obstacle_sold") {
      ++r_.sold[Field<std::string>(line, "type", kUnknownKind)];
    } else if (event == "chibi_damaged") {
      const std::string kind = Field<std::string>(line, "kind", kUnknownKind);
      r_.damage[kind] += Field<double>(line, "damage", 0.0);
      ++r_.hits[kind];
      // Hits are gathered per chibi id until its death moves the count into hitsPerChibi.
      ++hitsOf_[Field<int64_t>(line, "chibi", 0)];
      if (Field<bool>(line, "fatal", false)) ++r_.kills[kind];
    } else if (event == "chibi_death") {
      const int64_t chibi = Field<int64_t>(line, "chibi", 0);
      ++r_.chibis;
      // A chibi that died without a recorded hit gets 0 here, since the lookup creates a zero
      // entry.
      r_.hitsPerChibi.push_back(hitsOf_[chibi]);
      // A pooled chibi comes back as a new one.
      hitsOf_.erase(chibi);
    } else if (event == "chibi_landed") {
      if (Field<bool>(line, "alive", false)) ++r_.landedAlive;
    } else if (event == "ad") {
      if (!started_) return;
      const std::string phase = Field<std::string>(line, "phase", "");
      const std::string format = Field<std::string>(line, "format", "");
      if (phase == "shown") {
        ++r_.ads;
        if (format == "interstitial") ++r_.interstitials;
        if (format == "rewarded") ++r_.rewarded;
      }
      if (phase == "revenue") r_.revenue += Field<double>(line, "revenue", 0.0);
    } else if (event == "coffee_break") {
      if (Field<std::string>(line, "phase", "") == "started") ++r_.coffeeBreaks;
    }
  }

  // Moves the record out, so the reader is spent afterwards.
  GameRecord Finish() {
    r_.started = started_;
    if (started_) {
      // A trace that breaks off has no end event, so the last event read stands in for the end.
      if (!won_ && !gaveUp_) end_ = last_;
      // The end itself is included: a start at 10 and an end at 20 give three samples, for 10, 15
      // and 20.
      SampleUpTo(end_);
      r_.seconds = Millis(end_ - start_);
      r_.realSeconds = Millis(static_cast<double>(lastFrame_ - startFrame_) / 60.0);
    }
    r_.moneyEnd = balance_;
    r_.revenue = std::round(r_.revenue * 1e6) / 1e6;
    // At most one of the two flags can be set, because Read ignores everything after the first.
    // With neither, the outcome keeps its default, Crashed, for the caller to replace.
    if (won_) r_.outcome = Outcome::Won;
    if (gaveUp_) r_.outcome = Outcome::GaveUp;
    return std::move(r_);
  }

 private:
  // The balance at a sample time is the balance after every event up to and including it.
  void SampleBefore(double t) {
    while (start_ + static_cast<double>(r_.money.size()) * kMoneyStep < t) r_.money.push_back(balance_);
  }
  // The number of samples stored so far doubles as the clock: the next one is due at start_ plus
  // that number times kMoneyStep. A long gap between events is therefore filled with several equal
  // balances.
  void SampleUpTo(double t) {
    while (start_ + static_cast<double>(r_.money.size()) * kMoneyStep <= t) r_.money.push_back(balance_);
  }
  // Does nothing when no wave is open, so the first wave_start adds no length.
  void EndWave(double t) {
    if (waveOpen_) r_.waves.push_back(Millis(t - waveStart_));
    waveOpen_ = false;
  }

  GameRecord r_;
  bool started_ = false, won_ = false, gaveUp_ = false, waveOpen_ = false;
  int64_t lastFrame_ = 0, startFrame_ = 0;
  double start_ = 0, end_ = 0, last_ = 0, waveStart_ = 0;
  int balance_ = 0;
  std::unordered_map<int64_t, int> hitsOf_;
};

template <class M>
nlohmann::ordered_json MapJson(const M& map) {
  // Starting from an object makes an empty map come out as {} and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

// Adds to out without clearing it and passes over entries that are not numbers.
template <class M>
void MapFrom(const nlohmann::json& json, const char* name, M& out) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_object()) return;
  for (auto e = it->begin(); e != it->end(); ++e)
    if (e->is_number()) out[e.key()] = e->template get<typename M::mapped_type>();
}

template <class T>
void VectorFrom(const nlohmann::json& json, const char* name, std::vector<T>& out) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_array()) return;
  for (const auto& v : *it)
    if (v.is_number()) out.push_back(v.get<T>());
}

}  // namespace

const char* ToString(Outcome outcome) {
  switch (outcome) {
    case Outcome::Won: return "won";
    case Outcome::NotWon: return "not won";
    case Outcome::Crashed: return "crashed";
    case Outcome::Hung: return "hung";
    case Outcome::Interrupted: return "interrupted";
    case Outcome::GaveUp: return "gave up";
  }
  return "crashed";
}

// Compares against ToString, so both directions share one spelling. An outcome left out of this
// list could be written but not read back. On false, out is unchanged.
bool ParseOutcome(const std::string& text, Outcome& out) {
  for (Outcome o : {Outcome::Won, Outcome::NotWon, Outcome::Crashed, Outcome::Hung, Outcome::Interrupted, Outcome::GaveUp})
    if (text == ToString(o)) {
      out = o;
      return true;
    }
  return false;
}

int GameRecord::TotalHits() const {
  int total = 0;
  for (const auto& [kind, n] : hits) total += n;
  return total;
}

double GameRecord::TotalDamage() const {
  double total = 0;
  for (const auto& [kind, d] : damage) total += d;
  return total;
}

void SortGames(std::vector<GameRecord>& games, const std::vector<std::string>& skills) {
  auto rank = [&](const std::string& skill) {
    // A skill not in the list ranks as skills.size(), behind all listed ones; the comparison by
    // name below then separates such skills from each other.
    return static_cast<size_t>(std::find(skills.begin(), skills.end(), skill) - skills.begin());
  };
  std::stable_sort(games.begin(), games.end(), [&](const GameRecord& a, const GameRecord& b) {
    const size_t ra = rank(a.skill), rb = rank(b.skill);
    if (ra != rb) return ra < rb;
    if (a.skill != b.skill) return a.skill < b.skill;
    return a.level != b.level ? a.level < b.level : a.seed < b.seed;
  });
}

GameRecord ReadTrace(std::istream& in) {
  TraceReader reader;
  std::string text;
  while (std::getline(in, text)) {
    // With exceptions turned off, a broken line parses to a discarded value, which is not an
    // object and is skipped.
    nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_object()) reader.Read(line);
  }
  return reader.Finish();
}

nlohmann::ordered_json ToJson(const GameRecord& r) {
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["seed"] = r.seed;
  j["skill"] = r.skill;
  j["outcome"] = ToString(r.outcome);
  j["detail"] = r.detail;
  j["started"] = r.started;
  j["seconds"] = r.seconds;
  j["realSeconds"] = r.realSeconds;
  j["moneyStart"] = r.moneyStart;
  j["moneyEnd"] = r.moneyEnd;
  j["money"] = r.money;
  j["bought"] = MapJson(r.bought);
  j["sold"] = MapJson(r.sold);
  j["damage"] = MapJson(r.damage);
  j["hits"] = MapJson(r.hits);
  j["kills"] = MapJson(r.kills);
  j["chibis"] = r.chibis;
  j["hitsPerChibi"] = r.hitsPerChibi;
  j["landedAlive"] = r.landedAlive;
  j["waves"] = r.waves;
  j["ads"] = r.ads;
  j["interstitials"] = r.interstitials;
  j["rewarded"] = r.rewarded;
  j["coffeeBreaks"] = r.coffeeBreaks;
  j["revenue"] = r.revenue;
  return j;
}

bool FromJson(const nlohmann::json& j, GameRecord& r) {
  if (!j.is_object() || !j.contains("level") || !j.contains("seed")) return false;
  if (!j["level"].is_number_integer() || !j["seed"].is_number_integer()) return false;
  // Needed when r is reused, because VectorFrom and MapFrom append to what is there. The checks
  // above run first, so a record refused by them leaves r as it was.
  r = GameRecord{};
  r.level = j["level"].get<int>();
  r.seed = j["seed"].get<uint32_t>();
  r.skill = Field<std::string>(j, "skill", "expert");
  // An outcome that ParseOutcome does not know refuses the whole record, whereas the fields below
  // fall back to defaults. By now r has already been reset and partly filled.
  if (!ParseOutcome(Field<std::string>(j, "outcome", ""), r.outcome)) return false;
  r.detail = Field<std::string>(j, "detail", "");
  r.started = Field<bool>(j, "started", false);
  r.seconds = Field<double>(j, "seconds", 0.0);
  r.realSeconds = Field<double>(j, "realSeconds", 0.0);
  r.moneyStart = Field<int>(j, "moneyStart", 0);
  r.moneyEnd = Field<int>(j, "moneyEnd", 0);
  VectorFrom(j, "money", r.money);
  MapFrom(j, "bought", r.bought);
  MapFrom(j, "sold", r.sold);
  MapFrom(j, "damage", r.damage);
  MapFrom(j, "hits", r.hits);
  MapFrom(j, "kills", r.kills);
  r.chibis = Field<int>(j, "chibis", 0);
  VectorFrom(j, "hitsPerChibi", r.hitsPerChibi);
  r.landedAlive = Field<int>(j, "landedAlive", 0);
  VectorFrom(j, "waves", r.waves);
  r.ads = Field<int>(j, "ads", 0);
  r.interstitials = Field<int>(j, "interstitials", 0);
  r.rewarded = Field<int>(j, "rewarded", 0);
  r.coffeeBreaks = Field<int>(j, "coffeeBreaks", 0);
  r.revenue = Field<double>(j, "revenue", 0.0);
  return true;
}

}  // namespace app::simulate
