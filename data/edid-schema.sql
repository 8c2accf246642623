-- edid.db: the EDI dictionary, read only by the programs.
-- stdid is the standard number (2 ANSI X12, 12 UN/EDIFACT); countId the 1-based position of an element within
-- its segment (ediElements) or of a component within its composite element (ediSubelements).

CREATE TABLE ediSegments (
    segmName TEXT,
    segmId   TEXT,
    stdid    INTEGER
);

CREATE TABLE ediElements (
    elemId   TEXT,
    elemName TEXT,
    segmId   TEXT,
    countId  INTEGER
);

CREATE TABLE ediSubelements (
    elemId    TEXT,
    subelemId TEXT,
    countId   INTEGER
);

CREATE TABLE ediDefinitions (
    elemId     TEXT,
    definition TEXT,
    code       TEXT
);
