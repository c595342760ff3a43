#pragma once

// The log's tables, one migration per schema version. A file says which
// version it holds in PRAGMA user_version and that it is a log at all in
// PRAGMA application_id.
//
// Each migration takes a file from the version before it to its own; a new
// file runs them all. A shipped migration is never changed: a later version
// adds a step instead, and the tests keep a file of every earlier version.

#include <cstdint>
#include <iterator>

struct sqlite3;

namespace velkaro::triallog::schema {

// "VLKO"
inline constexpr std::int32_t kApplicationId = 0x564C4B4F;

// What a step does, in the same transaction, to a file that had runs
// before it: what SQL cannot work out (the core's arithmetic). It runs
// after every step's SQL, since it is this version's code and writes the
// tables as they are now.
using Afterwards = void (*)(sqlite3* db);

struct Migration {
    int toVersion;
    const char* sql;
    Afterwards afterwards = nullptr;
};

// Version 2's: the runs' figures worked out again by the core, the summary
// rows from them, and the GPS passes the notes of imported runs name.
void RunsOfVersion2(sqlite3* db);

// The runs keep what the core worked out from them (two_way_*,
// theoretical_kmh, slip_percent) so that the comparison can be summed up by
// SQL; unit is 0 km/h, 1 mph, 2 knots.
inline constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE setup (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE CHECK (name <> ''),
    engine TEXT NOT NULL DEFAULT '',
    gear_ratio REAL NOT NULL CHECK (gear_ratio > 0),
    wot_from REAL,
    wot_to REAL,
    notes TEXT NOT NULL DEFAULT ''
);
CREATE TABLE propeller (
    id INTEGER PRIMARY KEY,
    label TEXT NOT NULL UNIQUE CHECK (label <> ''),
    maker TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '',
    diameter REAL NOT NULL DEFAULT 0,
    pitch REAL NOT NULL CHECK (pitch > 0),
    blades INTEGER NOT NULL DEFAULT 0,
    cupped INTEGER NOT NULL DEFAULT 0 CHECK (cupped IN (0, 1)),
    notes TEXT NOT NULL DEFAULT ''
);
CREATE TABLE run (
    id INTEGER PRIMARY KEY,
    date_time TEXT NOT NULL,
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    engine_rpm REAL NOT NULL CHECK (engine_rpm > 0),
    speed_one_way REAL NOT NULL CHECK (speed_one_way > 0),
    speed_other_way REAL CHECK (speed_other_way > 0),
    unit INTEGER NOT NULL CHECK (unit IN (0, 1, 2)),
    note TEXT NOT NULL DEFAULT '',
    two_way_speed REAL NOT NULL,
    two_way_kmh REAL NOT NULL,
    theoretical_kmh REAL NOT NULL,
    slip_percent REAL NOT NULL
);
-- The table pages through a setup's runs by date; the chart and the
-- summaries read a pair's runs from the index alone; a propeller's runs are
-- found when it changes.
CREATE INDEX run_by_setup_date ON run (setup_id, date_time, id);
CREATE INDEX run_by_setup_propeller ON run (setup_id, propeller_id, engine_rpm, two_way_kmh, slip_percent);
CREATE INDEX run_by_propeller ON run (propeller_id);
-- The comparison's sums per setup and propeller, worked out again from the
-- pair's runs in every transaction that changes them, so that the window
-- opens as fast on a season of runs as on a day's.
CREATE TABLE run_summary (
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    runs INTEGER NOT NULL CHECK (runs > 0),
    best_two_way_kmh REAL NOT NULL,
    sum_two_way_kmh REAL NOT NULL,
    sum_engine_rpm REAL NOT NULL,
    sum_slip_percent REAL NOT NULL,
    runs_outside_wot INTEGER NOT NULL,
    PRIMARY KEY (setup_id, propeller_id)
) WITHOUT ROWID;
CREATE INDEX run_summary_by_propeller ON run_summary (propeller_id);
PRAGMA application_id = 1447840591;
)sql"},
    // The figures before their one rounding, so that means and conversions
    // round once; a cupped propeller's slip without the cup bonus; whether
    // the run is flagged (negative slip, directions apart: kept, since they
    // depend on the run's setup and propeller only) or set aside by the
    // user. The summary counts the runs of each kind and sums the clean
    // two-way ones alone. A pass of a GPS track is kept once per run and
    // way, so that the same pass is known when it is imported again.
    {2,
     R"sql(
ALTER TABLE run ADD COLUMN two_way_kmh_exact REAL NOT NULL DEFAULT 0;
ALTER TABLE run ADD COLUMN slip_exact REAL NOT NULL DEFAULT 0;
ALTER TABLE run ADD COLUMN slip_without_cup REAL NOT NULL DEFAULT 0;
ALTER TABLE run ADD COLUMN flagged INTEGER NOT NULL DEFAULT 0 CHECK (flagged IN (0, 1));
ALTER TABLE run ADD COLUMN set_aside INTEGER NOT NULL DEFAULT 0 CHECK (set_aside IN (0, 1));
DROP INDEX run_by_setup_propeller;
CREATE INDEX run_by_setup_propeller ON run (setup_id, propeller_id, engine_rpm, two_way_kmh, slip_percent,
    set_aside, flagged, speed_other_way, two_way_kmh_exact, slip_exact, slip_without_cup);
DROP TABLE run_summary;
CREATE TABLE run_summary (
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    runs INTEGER NOT NULL CHECK (runs > 0),
    counted INTEGER NOT NULL,
    one_way INTEGER NOT NULL,
    flagged INTEGER NOT NULL,
    set_aside INTEGER NOT NULL,
    best_two_way_kmh REAL,
    sum_two_way_kmh REAL NOT NULL,
    sum_engine_rpm REAL NOT NULL,
    sum_slip REAL NOT NULL,
    sum_slip_without_cup REAL NOT NULL,
    runs_outside_wot INTEGER NOT NULL,
    PRIMARY KEY (setup_id, propeller_id)
) WITHOUT ROWID;
CREATE INDEX run_summary_by_propeller ON run_summary (propeller_id);
CREATE TABLE run_track_pass (
    run_id INTEGER NOT NULL REFERENCES run (id) ON DELETE CASCADE,
    way INTEGER NOT NULL CHECK (way IN (1, 2)),
    track_name TEXT NOT NULL,
    pass_number INTEGER NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL CHECK (end_ms >= start_ms),
    PRIMARY KEY (run_id, way)
) WITHOUT ROWID;
CREATE INDEX run_track_pass_by_time ON run_track_pass (start_ms, end_ms);
)sql",
     &RunsOfVersion2},
    // Beyond full throttle: a run may be a cruise step with its fuel flow;
    // the load and conditions of a run are fields of their own; hole shots
    // are kept on their own or attached to a run; a setup may have a tank
    // size and a planing speed. The summary counts only full-throttle runs
    // in the comparison's figures and the cruise steps apart, and the
    // cruise steps are summed per hundred RPM so that the Cruise page reads
    // a few rows per propeller on a season of any length; the summary also
    // keeps the spread of the counted runs' loads, so that a comparison over
    // different loads is told without reading the runs. Every run of an
    // earlier version is a full-throttle run without a load, so nothing is
    // worked out again: every counted run of a summary lacks a load.
    {3,
     R"sql(
ALTER TABLE setup ADD COLUMN tank_litres REAL CHECK (tank_litres > 0);
ALTER TABLE setup ADD COLUMN planing_kmh REAL CHECK (planing_kmh > 0);
ALTER TABLE run ADD COLUMN kind INTEGER NOT NULL DEFAULT 0 CHECK (kind IN (0, 1));
ALTER TABLE run ADD COLUMN fuel_flow REAL CHECK (fuel_flow > 0);
ALTER TABLE run ADD COLUMN fuel_flow_unit INTEGER NOT NULL DEFAULT 0 CHECK (fuel_flow_unit IN (0, 1));
ALTER TABLE run ADD COLUMN fuel_flow_lph REAL;
ALTER TABLE run ADD COLUMN people INTEGER CHECK (people >= 0);
ALTER TABLE run ADD COLUMN load_kg REAL CHECK (load_kg >= 0);
ALTER TABLE run ADD COLUMN fuel_aboard REAL CHECK (fuel_aboard >= 0);
ALTER TABLE run ADD COLUMN fuel_aboard_unit INTEGER NOT NULL DEFAULT 0 CHECK (fuel_aboard_unit IN (0, 1));
ALTER TABLE run ADD COLUMN trim REAL;
ALTER TABLE run ADD COLUMN mounting_hole INTEGER CHECK (mounting_hole >= 0);
ALTER TABLE run ADD COLUMN water_c REAL;
ALTER TABLE run ADD COLUMN air_c REAL;
ALTER TABLE run ADD COLUMN wind_kmh REAL CHECK (wind_kmh >= 0);
ALTER TABLE run ADD COLUMN wind_direction INTEGER NOT NULL DEFAULT 0 CHECK (wind_direction BETWEEN 0 AND 3);
ALTER TABLE run ADD COLUMN sea_state TEXT NOT NULL DEFAULT '';
DROP INDEX run_by_setup_propeller;
CREATE INDEX run_by_setup_propeller ON run (setup_id, propeller_id, kind, engine_rpm, two_way_kmh, slip_percent,
    set_aside, flagged, speed_other_way, two_way_kmh_exact, slip_exact, slip_without_cup, fuel_flow_lph, people,
    load_kg);
ALTER TABLE run_summary ADD COLUMN cruise INTEGER NOT NULL DEFAULT 0;
ALTER TABLE run_summary ADD COLUMN min_people INTEGER;
ALTER TABLE run_summary ADD COLUMN max_people INTEGER;
ALTER TABLE run_summary ADD COLUMN people_missing INTEGER NOT NULL DEFAULT 0;
ALTER TABLE run_summary ADD COLUMN min_load_kg REAL;
ALTER TABLE run_summary ADD COLUMN max_load_kg REAL;
ALTER TABLE run_summary ADD COLUMN load_missing INTEGER NOT NULL DEFAULT 0;
UPDATE run_summary SET people_missing = counted, load_missing = counted;
CREATE TABLE cruise_summary (
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    rpm_step INTEGER NOT NULL,
    steps INTEGER NOT NULL CHECK (steps > 0),
    sum_engine_rpm REAL NOT NULL,
    sum_two_way_kmh REAL NOT NULL,
    fuel_steps INTEGER NOT NULL,
    sum_fuel_engine_rpm REAL NOT NULL,
    sum_fuel_two_way_kmh REAL NOT NULL,
    sum_fuel_flow_lph REAL NOT NULL,
    PRIMARY KEY (setup_id, propeller_id, rpm_step)
) WITHOUT ROWID;
CREATE INDEX cruise_summary_by_propeller ON cruise_summary (propeller_id);
CREATE TABLE hole_shot (
    id INTEGER PRIMARY KEY,
    date_time TEXT NOT NULL,
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    run_id INTEGER REFERENCES run (id) ON DELETE CASCADE,
    seconds_to_plane REAL CHECK (seconds_to_plane > 0),
    seconds_to_speed REAL CHECK (seconds_to_speed > 0),
    to_speed REAL NOT NULL CHECK (to_speed > 0),
    unit INTEGER NOT NULL CHECK (unit IN (0, 1, 2)),
    to_speed_kmh REAL NOT NULL,
    bow_rise TEXT NOT NULL DEFAULT '',
    ventilated INTEGER NOT NULL DEFAULT 0 CHECK (ventilated IN (0, 1)),
    set_aside INTEGER NOT NULL DEFAULT 0 CHECK (set_aside IN (0, 1)),
    note TEXT NOT NULL DEFAULT '',
    track_name TEXT,
    start_ms INTEGER,
    people INTEGER CHECK (people >= 0),
    load_kg REAL CHECK (load_kg >= 0),
    fuel_aboard REAL CHECK (fuel_aboard >= 0),
    fuel_aboard_unit INTEGER NOT NULL DEFAULT 0 CHECK (fuel_aboard_unit IN (0, 1)),
    trim REAL,
    mounting_hole INTEGER CHECK (mounting_hole >= 0),
    water_c REAL,
    air_c REAL,
    wind_kmh REAL CHECK (wind_kmh >= 0),
    wind_direction INTEGER NOT NULL DEFAULT 0 CHECK (wind_direction BETWEEN 0 AND 3),
    sea_state TEXT NOT NULL DEFAULT '',
    CHECK (seconds_to_plane IS NOT NULL OR seconds_to_speed IS NOT NULL)
);
CREATE INDEX hole_shot_by_setup ON hole_shot (setup_id, propeller_id, date_time);
CREATE INDEX hole_shot_by_propeller ON hole_shot (propeller_id);
CREATE INDEX hole_shot_by_run ON hole_shot (run_id);
CREATE INDEX hole_shot_by_track ON hole_shot (track_name, start_ms);
)sql"},
};

inline constexpr int kVersion = kMigrations[std::size(kMigrations) - 1].toVersion;

}  // namespace velkaro::triallog::schema
