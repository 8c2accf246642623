-- config.db: the translation maps of one user.
-- A map is one mapnames row; its fields are mappings rows with the same mapid. The program numbers maps itself
-- (largest mapid + 1) and finds a map's row by identity when it saves, so both are unique.

CREATE TABLE mapnames (
    mapid    INTEGER PRIMARY KEY,
    mapname  TEXT,
    identity TEXT UNIQUE
);

CREATE TABLE mappings (
    mapid        INTEGER NOT NULL,
    segmName     TEXT,
    fieldname    TEXT,
    usageflag    INTEGER,
    loopflag     INTEGER,
    repeatflag   INTEGER,
    currentcount INTEGER
);

CREATE INDEX mappings_mapid ON mappings(mapid);
