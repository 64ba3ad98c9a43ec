// SPDX-License-Identifier: GPL-3.0-or-later
// The full-strength engine object: its options, the shared table, one
// searcher per thread and the search's driver. The thread that calls Go
// runs the main searcher: it alone reads the clock, asks the GUI's
// questions, reports and decides when the search ends. Helper threads
// search the same root on the shared table (Lazy SMP) until the main one
// raises the stop flag; they are joined before Go returns.
#include "full/engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "full/search.h"
#include "full/table.h"
#include "full/timeman.h"

namespace full {

struct Engine::Impl final : SearchPoller {
    explicit Impl(Host& h) : host(h) {
        position.UseWeights(&ActiveWeights());
        position.SetFen(Position::startFen);
        ResizePool();
    }

    Host& host;
    EngineOptions options;
    TranspositionTable table;
    std::size_t tableMegabytes = defaultTableMegabytes;
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Searcher>> searchers;
    // The game as the front end gave it, kept so that new weights can set
    // it up again (the position's sums are made with its weights).
    Position position;
    std::string fen;
    std::vector<PlainMove> moves;

    // The search running, for Poll (the main thread's alone).
    const GoLimits* limits = nullptr;
    TimePlan plan;
    int64_t startMs = 0;
    bool pondering = false;
    bool stopRequested = false;
    // The nodes of every thread, counted in batches, for a node limit.
    std::atomic<uint64_t> sharedNodes{0};

    const Weights& ActiveWeights() const { return options.weights != nullptr ? *options.weights : weights; }

    void ResizePool() {
        const size_t wanted = size_t(options.threads);
        while (searchers.size() > wanted) searchers.pop_back();
        while (searchers.size() < wanted) {
            searchers.push_back(std::make_unique<Searcher>(table, stop));
            searchers.back()->SetPosition(position);
        }
        for (auto& searcher : searchers) searcher->SetFeatures(options.features);
    }

    void ShareTheGame() {
        for (auto& searcher : searchers) searcher->SetPosition(position);
    }

    // The table is made at the first search unless the front end asked for
    // a size before: an engine that never searches takes no memory.
    void EnsureTable() {
        if (table.Empty() && tableMegabytes > 0) table.Resize(host, tableMegabytes);
    }

    uint64_t TotalNodes() const {
        uint64_t sum = 0;
        for (const auto& searcher : searchers) sum += searcher->Nodes();
        return sum;
    }

    void Poll() override {
        if (limits == nullptr) return;
        // A stop is kept once asked (the question may answer yes but once).
        if (!stopRequested && limits->stopAsked != nullptr && limits->stopAsked()) stopRequested = true;
        if (pondering && limits->ponderHitAsked != nullptr && limits->ponderHitAsked()) pondering = false;
        // Neither the GUI nor the clock stops a search before its first
        // iteration: a move of some sense is worth the millisecond it costs.
        if (searchers[0]->CompletedDepth() < 1) return;
        if (stopRequested) stop.store(true, std::memory_order_relaxed);
        if (!pondering && plan.timed && host.Milliseconds() - startMs >= plan.hardMs)
            stop.store(true, std::memory_order_relaxed);
    }

    struct Found {
        Move move;
        int score = 0;
        int depth = 0;
        bool stopped = false;
        bool none = false;  // no legal move at the root
        bool mated = false;
        const RootLine* line = nullptr;
    };

    Found Run(const GoLimits* goLimits, int maxDepth, uint64_t nodeLimit, const std::vector<Move>& only);
    void Report(const RootLine& line, int depth, int rank);
    PlainMove PonderMove(Move best, const RootLine* line);
};

namespace {

// Helper threads, stopped and joined on every way out (an exception from
// the host included).
class Helpers {
public:
    explicit Helpers(std::atomic<bool>& stop) : stop_(stop) {}
    ~Helpers() { Join(); }
    void Start(std::vector<std::unique_ptr<Searcher>>& searchers, int maxDepth) {
        for (size_t i = 1; i < searchers.size(); i++) {
            Searcher* searcher = searchers[i].get();
            const int index = int(i) - 1;
            try {
                threads_.emplace_back([searcher, index, maxDepth] { searcher->HelperDeepen(index, maxDepth); });
            } catch (...) {
                // No thread to be had: the search goes on with fewer helpers.
                break;
            }
        }
    }
    void Join() {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    std::atomic<bool>& stop_;
    std::vector<std::thread> threads_;
};

}  // namespace

void Engine::Impl::Report(const RootLine& line, int depth, int rank) {
    PlainMove plain[maxSearchPly + 1];
    for (int i = 0; i < line.length; i++) plain[i] = Position::ToPlain(line.pv[i]);
    const int64_t elapsed = std::max<int64_t>(host.Milliseconds() - startMs, 0);
    const uint64_t nodes = TotalNodes();
    ThinkingReport report{};
    report.request = nullptr;
    report.depth = depth;
    report.score = line.score;
    report.centipawns = line.score;
    report.mateMoves = MateMoves(line.score);
    report.bound = line.bound;
    report.shortestMate = false;
    report.centipawnUnits = true;
    report.centiseconds = int(std::min<int64_t>(elapsed / 10, 2000000000));
    report.nodes = nodes;
    report.selectiveDepth = searchers[0]->SelectiveDepth();
    report.tableUse = table.Use();
    report.line = nullptr;
    report.plainLine = plain;
    report.plainLength = line.length;
    report.multiPv = options.multiPv == 1 ? 0 : rank;
    report.nodesPerSecond = elapsed > 0 ? nodes * 1000 / uint64_t(elapsed) : 0;
    host.Thinking(report);
}

// The search itself, for Go (limits given: reports, clock, questions) and
// for SearchSilently (limits null: depth and nodes alone, no host call).
Engine::Impl::Found Engine::Impl::Run(const GoLimits* goLimits, int maxDepth, uint64_t nodeLimit,
                                      const std::vector<Move>& only) {
    Found found;
    Move legal[maxMoves];
    if (position.GenerateLegal(legal) == 0) {
        found.none = true;
        found.mated = position.InCheck();
        found.score = found.mated ? -mateValue : 0;
        return found;
    }

    EnsureTable();
    table.NewSearch();
    stop.store(false, std::memory_order_relaxed);
    limits = goLimits;
    pondering = goLimits != nullptr && goLimits->ponder && !goLimits->infinite;
    stopRequested = false;
    const bool threaded = searchers.size() > 1;
    // One thread stops at the node limit exactly; several count together.
    sharedNodes.store(0, std::memory_order_relaxed);
    std::atomic<uint64_t>* shared = threaded && nodeLimit != 0 ? &sharedNodes : nullptr;
    for (size_t i = 0; i < searchers.size(); i++)
        searchers[i]->StartSearch(only, threaded ? 0 : nodeLimit, i == 0 ? this : nullptr, shared, nodeLimit);
    Searcher& main = *searchers[0];
    const int lineCount = std::min(options.multiPv, int(main.RootMoves().size()));

    Helpers helpers(stop);
    helpers.Start(searchers, maxDepth);

    int stable = 0;
    int lastScore = 0;
    for (int depth = 1; depth <= maxDepth; depth++) {
        if (!main.Iterate(depth, goLimits != nullptr ? lineCount : 1)) {
            found.stopped = true;
            // An unfinished iteration's new best move is played, and shown
            // first, so that the move always heads the last line reported.
            if (const RootLine* partial = main.Interrupted(); partial != nullptr && partial->move != found.move) {
                found.move = partial->move;
                found.score = partial->score;
                found.line = partial;
                if (goLimits != nullptr) Report(*partial, depth, 1);
            }
            break;
        }
        const std::vector<RootLine>& lines = main.Lines();
        if (goLimits != nullptr)
            for (int rank = 0; rank < int(lines.size()); rank++) Report(lines[rank], depth, rank + 1);
        const RootLine& best = lines[0];
        stable = best.move == found.move ? stable + 1 : 0;
        const int drop = depth > 1 ? lastScore - best.score : 0;
        lastScore = best.score;
        found.move = best.move;
        found.score = best.score;
        found.depth = depth;
        found.line = &best;

        // A mate the search can see in full ends it, but where the GUI
        // wants the thinking for as long as it lets it run.
        if (std::abs(best.score) > mateBound && depth >= 2 * (mateValue - std::abs(best.score)) + 2 &&
            !(goLimits != nullptr && (goLimits->infinite || pondering)))
            break;
        if (goLimits != nullptr && goLimits->mate > 0 && best.score > mateBound &&
            mateValue - best.score <= 2 * goLimits->mate - 1)
            break;
        if (goLimits == nullptr) continue;
        // Between iterations the questions are asked whatever the nodes.
        Poll();
        if (stop.load(std::memory_order_relaxed)) {
            found.stopped = true;
            break;
        }
        if (!pondering && plan.timed) {
            SearchTrend trend;
            trend.stableIterations = stable;
            trend.scoreDrop = drop;
            trend.bestMoveShare = options.features.nodeShareTime ? main.BestMoveShare() : 0;
            if (host.Milliseconds() - startMs >= SoftLimit(plan, trend)) {
                found.stopped = true;
                break;
            }
        }
    }

    helpers.Join();
    limits = nullptr;
    // Not even the first iteration: the first legal move (of those asked for).
    if (!found.move) {
        found.move = main.RootMoves()[0];
        found.stopped = true;
    }
    return found;
}

PlainMove Engine::Impl::PonderMove(Move best, const RootLine* line) {
    if (line != nullptr && line->length >= 2 && line->pv[0] == best) return Position::ToPlain(line->pv[1]);
    // A line cut short by the table: the reply stored for the position after
    // the move, if it is one.
    Position after = position;
    after.Reserve(2);
    after.MakeMove(best);
    PlainMove reply;
    TableHit hit{};
    if (table.Probe(after.Key(), hit)) {
        const Move m(hit.move);
        if (m && after.IsPseudoLegal(m) && after.IsLegal(m)) reply = Position::ToPlain(m);
    }
    return reply;
}

Engine::Engine(Host& host) : impl_(std::make_unique<Impl>(host)) {}

Engine::~Engine() = default;

bool Engine::ResizeTable(size_t megabytes) {
    if (!impl_->table.Resize(impl_->host, megabytes)) return false;
    impl_->tableMegabytes = megabytes;
    return true;
}

size_t Engine::TableMegabytes() const { return impl_->tableMegabytes; }

void Engine::SetOptions(const EngineOptions& options) {
    const bool newWeights = options.weights != impl_->options.weights;
    impl_->options = options;
    impl_->options.threads = std::clamp(options.threads, 1, maxThreads);
    impl_->options.multiPv = std::clamp(options.multiPv, 1, maxMultiPv);
    impl_->options.moveOverheadMs = std::max<int64_t>(options.moveOverheadMs, 0);
    impl_->ResizePool();
    if (newWeights) {
        // The position's sums follow the weights: the game is set up again.
        Position again;
        again.UseWeights(&impl_->ActiveWeights());
        bool ok = again.SetFen(impl_->fen.empty() ? std::string_view(Position::startFen) : impl_->fen);
        for (const PlainMove& m : impl_->moves) ok = ok && again.PlayPlainMove(m);
        if (ok) {
            impl_->position = again;
            impl_->ShareTheGame();
        }
    }
}

const EngineOptions& Engine::Options() const { return impl_->options; }

void Engine::NewGame() {
    if (!impl_->table.Empty()) impl_->table.Clear();
    for (auto& searcher : impl_->searchers) searcher->NewGame();
}

bool Engine::SetPosition(std::string_view fen, const std::vector<PlainMove>& moves, std::string* why) {
    Position next;
    next.UseWeights(&impl_->ActiveWeights());
    if (!next.SetFen(fen.empty() ? std::string_view(Position::startFen) : fen, why)) return false;
    for (size_t i = 0; i < moves.size(); i++) {
        if (!next.PlayPlainMove(moves[i])) {
            if (why != nullptr) *why = "move " + std::to_string(i + 1) + " is not legal";
            return false;
        }
    }
    impl_->position = next;
    impl_->fen = std::string(fen);
    impl_->moves = moves;
    impl_->ShareTheGame();
    return true;
}

std::string Engine::Fen() const { return impl_->position.Fen(); }

GoOutcome Engine::Go(const GoLimits& limits) {
    Impl& e = *impl_;
    GoOutcome outcome;
    Move legal[maxMoves];
    if (e.position.GenerateLegal(legal) == 0) {
        outcome.mated = e.position.InCheck();
        outcome.stalemate = !outcome.mated;
        e.host.SearchEnded(outcome.mated ? RootEnd::Mated : RootEnd::Stalemate);
        return outcome;
    }
    const int64_t now = e.host.Milliseconds();
    e.startMs = limits.startMs >= 0 ? std::min(limits.startMs, now) : now;
    e.plan = PlanTime(limits, e.position.SideToMove() == White ? 0 : 1, e.options.moveOverheadMs);
    std::vector<Move> only;
    for (const PlainMove& m : limits.searchMoves)
        if (const Move move = e.position.FromPlain(m)) only.push_back(move);
    const int maxDepth = limits.depth > 0 ? std::min(limits.depth, maxSearchPly - 1)
                         : limits.depth < 0 ? 1
                                            : maxSearchPly - 1;

    const Impl::Found found = e.Run(&limits, maxDepth, limits.nodes, only);
    outcome.best = Position::ToPlain(found.move);
    outcome.ponder = e.PonderMove(found.move, found.line);
    outcome.centipawns = found.score;
    outcome.mateMoves = MateMoves(found.score);
    outcome.stopped = found.stopped;
    outcome.nodes = e.TotalNodes();
    return outcome;
}

SilentResult Engine::SearchSilently(int depth, uint64_t nodes) {
    Impl& e = *impl_;
    const int maxDepth = depth > 0 ? std::min(depth, maxSearchPly - 1) : maxSearchPly - 1;
    const Impl::Found found = e.Run(nullptr, maxDepth, nodes, {});
    SilentResult result;
    if (found.none) {
        result.score = found.score;
        return result;
    }
    result.move = Position::ToPlain(found.move);
    result.score = found.score;
    result.depth = found.depth;
    result.nodes = e.TotalNodes();
    return result;
}

int Engine::TableUse() const { return impl_->table.Use(); }

}  // namespace full
