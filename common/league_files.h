// The league's files in the door directory, named here so that the round's commit
// (common/round_commit.h) knows them as the round's own: a journal may write, cut or
// replace them by these plain names, and a staged copy of one left by a kill is removed.
// Their layouts are in league/ (league_config.h, league_state.h, link_state.h).
#pragma once

constexpr const char* kLeagueConfigFile = "league.cfg";   // every path and setting of the league
constexpr const char* kLeagueStateFile = "league.dat";    // the board's league round, as the door reads it
constexpr const char* kLeagueVoidFile = "leaguevoid.dat";  // tickets void, until their callers are told
constexpr const char* kLeagueLinksFile = "leaguelink.dat";  // the exchange's state of every link
constexpr const char* kLeagueSoldFile = "leaguesold.dat";  // the hub: every ticket the league counted

// The league files the commit may replace (renamed from a staged copy) or write.
constexpr const char* kLeagueRoundFiles[] = {kLeagueConfigFile, kLeagueStateFile, kLeagueVoidFile,
                                             kLeagueLinksFile, kLeagueSoldFile};
