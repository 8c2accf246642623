-- edid.db: the EDI dictionary, read only by the programs.
-- stdid is the standard number (2 ANSI X12, 12 UN/EDIFACT); countId the 1-based position of an element within
-- its segment (ediElements) or of a component within its composite element (ediSubelements). Many tags exist in
-- both standards (DTM, LIN, QTY, ...), so an ediElements row names its standard in stdid, or holds NULL when it
-- is valid in both. Element ids are the dictionary's own keys, shared by the element, sub-element and definition
-- tables; the built dictionary prefixes them with the standard ("X12:98", "UN:3035").

CREATE TABLE ediSegments (
    segmName TEXT,
    segmId   TEXT,
    stdid    INTEGER
);

CREATE TABLE ediElements (
    elemId   TEXT,
    elemName TEXT,
    segmId   TEXT,
    countId  INTEGER,
    stdid    INTEGER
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
