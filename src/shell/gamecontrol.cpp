// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's turn and its side of ending a game: the endgame switch, the
// search, resignation, the insufficient-material claim, the engine's own
// draw offers and the answer to the opponent's.
#include <cstdio>

#include "shell/shell.h"

namespace {

constexpr const char* underscoreLine = "_______________________________________\n";

// Once a draw has been offered the offer is repeated with every move, except
// that these ply counts let a pending offer lapse.
bool OfferLapses(int32_t plies) {
    return plies == 300 || plies == 320 || plies == 340 || plies == 360 || plies == 380;
}

}  // namespace

SearchRequest MakeSearchRequest(int8_t depth) {
    SearchRequest request;
    request.maxDepth = depth;
    request.timeBudget = timeBudget;
    request.hardTimeLimit = hardTimeLimit;
    request.analyze = analyzeMode;
    // A stop request for the next search only ("?" itself stops the search
    // it interrupts, through moveNow).
    request.stopAtOnce = moveNowRequest;
    moveNowRequest = 0;
    request.post = postMode;
    request.ics = icsMode;
    request.boardEdited = boardEdited;
    request.previousScore = lastScore;
    // A "?" sent while a game search runs stops it (analysis stops at any input).
    if (!analyzeMode) request.moveNow = MoveNowAsked;
    return request;
}

namespace {

bool MoveNowWanted() { return MoveNowAsked() != 0; }
bool AnyLineWaiting() { return LineWaiting() != 0; }

}  // namespace

GoLimits MakeGoLimits() {
    GoLimits limits;
    limits.startMs = CurrentHost().Milliseconds();
    if (analyzeMode) {
        limits.infinite = true;
        limits.stopAsked = AnyLineWaiting;
        return limits;
    }
    limits.stopAsked = MoveNowWanted;
    limits.depth = maxDepth > 0 ? maxDepth : 1;
    // The clocks by colour as the contract counts them (White first).
    const int own = sideToMove == WHITE ? 0 : 1;
    if (budgetFromClock) {
        limits.timeMs[own] = int64_t(engineClock) * 10;
        // "otim" is kept in sixths of its centiseconds.
        if (opponentClockKnown) limits.timeMs[1 - own] = int64_t(opponentClock) * 6 * 10;
        limits.incrementMs[0] = limits.incrementMs[1] = levelIncrementMs;
        // movesPlayed counts the plies of both sides: the engine has made half.
        limits.movesToGo = suddenDeath ? 0 : movesPerControl - (movesPlayed / 2) % movesPerControl;
    } else if (fixedTimePerMove) {
        // The classic hard stop of "st": the GUI's flag falls at the full
        // time, and the reply can take a good part of a second to reach it.
        limits.moveTimeMs = hardTimeLimit;
    } else if (timeBudget != depthOnlyBudget) {
        // No clock has come yet: like the classic mode, one iteration.
        limits.depth = 1;
    }
    return limits;
}

// The search has announced the result; the engine stops playing (it goes
// over to the black side, as after "force").
void ActOnSearchEnd(const SearchResult& result) {
    if (!result.mated && !result.stalemate) return;
    SetEngineSide(BLACK);
    SetForceMode(1);
}

int EngineTurn() {
    // The game record has room for the search above the last game ply; past
    // the limit the engine stops playing rather than overrun the history.
    // It does not leave the GUI waiting for a move: it claims the draw when
    // the fifty-move rule allows (in any normal game it has long done so),
    // and resigns otherwise, since a false claim would lose the game too.
    if (gamePly >= gamePlyLimit) {
        printf("ERROR: game record full at ply %d, the engine stops playing\n", gamePly);
        if (gamePly - irreversiblePly[gamePly] >= 100) printf("1/2-1/2 {50 move rule}\n");
        else printf("resign\n");
        SetEngineSide(BLACK);
        SetForceMode(1);
        return 1;
    }

    // 1. Endgame switch, once per process. 2. Material analysis; it may
    //    raise insufficientMaterial and drawishMaterial.
    PrepareTurn();

    // 3. The search, with the budget of this turn's clocks.
    PlanTurnBudget();
    const GoLimits limits = MakeGoLimits();
    const PlayOutcome outcome = SearchSideToMove(MakeSearchRequest(maxDepth), limits);
    predictedReply = outcome.ponder;
    return FinishTurn(outcome.result);
}

void PrepareTurn() {
    if (PrepareGameSearch(movesPlayed > 0)) {
        printf("%s", underscoreLine);
        printf("\n[tinHawk] endgame reached\n");
        printf("[tinhawk] activating endgame evaluation\n");
        printf("%s", underscoreLine);
    }
}

int FinishTurn(const SearchResult& result) {
    lastScore = result.score;
    ActOnSearchEnd(result);
    const Move best = result.move;

    // 4. No move: mate or stalemate (announced by the search) or a depth
    //    limit of 0. Force mode in every case, or the loop would start the
    //    same empty search again for ever.
    if (best.from == 0) {
        SetForceMode(1);
        return 1;
    }

    // 5. Resignation after three consecutive low turns; resign_count guards
    //    the counter (a guard below 3 keeps the engine from ever resigning).
    //    A use_resign of 0 read after an earlier non-zero one switches it
    //    off again: the value in force decides, as for every other key.
    if (settings.resignEnabled && settings.use_resign != 0) {
        if (lastScore < -settings.resignThreshold) {
            if (lowScoreCount >= settings.resign_count) {
                lowScoreCount = 0;
            } else {
                printf("[tinhawk] score is %d | concede score is -%d\n", lastScore, settings.resignThreshold);
                if (icsMode) {
                    printf("tellics whisper [tinhawk] score is %d | concede score is -%d\n", lastScore,
                           settings.resignThreshold);
                }
                lowScoreCount += 1;
                if (lowScoreCount == 3) {
                    printf("resign\n");
                    if (icsMode) printf("tellics say I resign\n");
                    return 0;
                }
            }
        } else {
            lowScoreCount = 0;
        }
    }

    // 6. Neither side can mate: claim the draw instead of moving.
    if (insufficientMaterial) {
        printf("[Tinhawk] claiming draw (insufficiant material)\n");
        printf("game is a draw\n");
        return 0;
    }

    // 7. Draw offers; drawishMaterial doubles as the mark of a pending offer.
    if (settings.use_draw_offer) {
        int offer = (movesPlayed >= 240 && lastScore <= 0) || drawishMaterial;
        if (offer) {
            printf("\noffer draw\n");
            if (icsMode) printf("tellics say offer draw\n");
            SetDrawishMaterial(OfferLapses(movesPlayed) ? 0 : 1);
        } else {
            SetDrawishMaterial(0);
        }
    }

    // 8. Send the move.
    char text[8];
    FormatMove(best, text);
    printf("move %s\n", text);
    if (icsMode) printf("tellics whisper kibitz %s\n", text);

    // 9. Play it; the opponent is to move next.
    movesPlayed += 1;
    MakeMove(best);
    return 1;
}

// The opponent offers a draw. The answer rests on the last search's score;
// no new search is made. The refusal avoids the words "offer" and "draw"
// together, which a GUI would read as the engine offering a draw itself.
void AnswerDrawOffer() {
    if (drawishMaterial || lastScore <= -300) {
        printf("\noffer draw\n");
        if (icsMode) printf("tellics say offer draw\n");
        return;
    }
    printf("\ndraw declined!\n");
    printf("TinHawk is still optimistic about it's chances\n");
    printf("to win!\n");
    if (icsMode) {
        printf("tellics say draw offer declined!\n");
        printf("tellics say still optimistic about my chances\n");
    }
}
