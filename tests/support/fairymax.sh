#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fairy-Max as the opponent of the xboard tests, with xboard's "computer"
# line kept from it. Fairy-Max 5.0b answers a command word it does not
# know by reading an array far outside its bounds (at index -520455 after
# "computer"; any unknown word does it): whether that address is mapped
# depends on where the system loads the program, so it dies of a
# segmentation fault in about half of its starts, in any folder.
# "computer" is the only such word xboard sends it in these games, and
# nothing Fairy-Max does depends on it. xboard starts this in the
# engine's own folder; Fairy-Max replaces the shell, so xboard's signals
# and its "quit" reach it, and the filter ends with xboard's pipe.
exec /usr/games/fairymax "$@" < <(exec grep --line-buffered -vx computer)
