// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol and game state of the shell, in the records of shell.h. The
// search hears of it in each SearchRequest; none of it is read below the
// shell.
#include "shell/shell.h"

char lineBuffer[256];
char commandWord[256];

Conversation conversation;
EngineChoice engineChoice;
GameMoves gameMoves;
TimeControl timeControl;
GameClocks gameClocks;
