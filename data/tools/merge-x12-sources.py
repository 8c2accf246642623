#!/usr/bin/env python3
"""Writes data/x12/*.tsv, the X12 facts of the dictionary, from the public X12 sources.

    data/tools/merge-x12-sources.py SOURCES_FOLDER

SOURCES_FOLDER holds stupidedi-x12/ (004010 and 005010 TSV extracts), pyx12-maps/ and oboe-rules/. The output is
deterministic. Every fact keeps its first source in this order: stupidedi 004010 (with the corrections below),
OBOE 4010 rules, pyx12 4010 maps, stupidedi 005010, pyx12 5010 maps. Run by hand when a source changes; the build
reads only the committed TSV files.
"""
import csv
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

SRC = sys.argv[1] if len(sys.argv) > 1 else '.'
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'x12')

# Element ids of the stupidedi 004010 810 definitions that are no X12 numbers, with the X12 number another source
# confirms: pyx12 dataele.xml by the same name, OBOE's 850 rules, or the cross-check of the sources' README.
# Codes stored under the invented id move with it.
RENUMBERED = {
    '1716': '327',   # BIG06 Change Order Sequence Number (sources README)
    '1717': '248',   # SAC01 Allowance or Charge Indicator (dataele.xml)
    '1718': '1300',  # SAC02 Service, Promotion, Allowance, or Charge Code (README, dataele.xml)
    '1719': '1301',  # SAC04 (dataele.xml)
    '1720': '378',   # SAC06 Allowance/Charge Percent Qualifier (dataele.xml)
    '1721': '118',   # SAC08 Rate (dataele.xml)
    '1722': '331',   # SAC12 (dataele.xml)
    '1723': '770',   # SAC14 Option Number (dataele.xml)
    '1724': '963',   # TXI01 Tax Type Code (OBOE 850, README)
    '1727': '441',   # TXI06 Tax Exempt Code (OBOE 850)
    '1728': '662',   # TXI07 Relationship Code (dataele.xml)
    '1731': '350',   # IT101 and TXI10 Assigned Identification (dataele.xml, README)
    '1732': '358',   # IT102 Quantity Invoiced (dataele.xml, README)
    '1733': '336',   # ITD01 Terms Type Code (README)
    '1734': '333',   # ITD02 Terms Basis Date Code (README)
}
# (segment, position) -> element id, where the other sources agree against stupidedi 004010.
POSITION_FIXES = {
    ('BIG', 1): '373',  # "Date" in dataele.xml and README; stupidedi gives 32 "Invoice Due Date"
    ('BIG', 3): '373',
    ('PO1', 2): '330',  # "Quantity Ordered" in OBOE 850, 855 and 840
}
# Misspelt names that another source gives correctly.
NAME_FIXES = {
    '628': 'Hierarchical ID Number',           # dataele.xml
    '365': 'Communication Number Qualifier',   # dataele.xml, OBOE 850
    '143': 'Transaction Set Identifier Code',  # dataele.xml, OBOE 850
    '330': 'Quantity Ordered',                 # OBOE 850
    '373': 'Date',                             # dataele.xml
    '1300': 'Service, Promotion, Allowance, or Charge Code',  # dataele.xml (stupidedi names 1718 like 1717)
}
SEGMENT_NAME_FIXES = {
    'AK3': 'Data Segment Note',  # pyx12 997 map
    'AK4': 'Data Element Note',  # pyx12 997 map
}
# pyx12 maps whose segment names are the generic X12 names (the others give implementation-guide names).
PYX12_GENERIC = ('x12.control.00401.xml', 'x12.control.00501.xml', '997.4010.xml', '999.5010.xml',
                 '830.4010.PS.xml', '841.4010.XXXC.xml')


def tsv(path):
    with open(path, encoding='utf-8', newline='') as f:
        rows = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
    return rows[1:]


segments = {}      # tag -> (name, source)
elements = {}      # (tag, pos) -> (id, source)
element_names = {} # id -> (name, source)
components = {}    # (composite, pos) -> (id, source)
codes = {}         # (id, code) -> (meaning, source)
code_order = []


def add_segment(tag, name, source):
    if name and tag not in segments:
        segments[tag] = (name, source)


def add_element(tag, pos, eid, name, source):
    if not eid or pos < 1:
        return
    if (tag, pos) not in elements:
        elements[(tag, pos)] = (eid, source)
    if name and eid not in element_names and name != eid:
        element_names[eid] = (name, source)


def add_component(comp, pos, eid, name, source):
    if not eid or pos < 1:
        return
    if (comp, pos) not in components:
        components[(comp, pos)] = (eid, source)
    if name and eid not in element_names and name != eid:
        element_names[eid] = (name, source)


def add_code(eid, code, meaning, source):
    code = code.strip()
    meaning = ' '.join(meaning.split())
    if not code or not meaning or '@todo' in meaning:
        return
    if (eid, code) not in codes:
        codes[(eid, code)] = (meaning, source)
        code_order.append((eid, code))


# 1) stupidedi 004010, corrected.
S4 = os.path.join(SRC, 'stupidedi-x12', '004010')
for eid, name in NAME_FIXES.items():
    element_names[eid] = (name, 'correction')
for tag, name in tsv(os.path.join(S4, 'segments.tsv')):
    add_segment(tag, SEGMENT_NAME_FIXES.get(tag, name), 'stupidedi-004010')
for tag, pos, eid, name in tsv(os.path.join(S4, 'segment_elements.tsv')):
    pos = int(pos)
    eid = POSITION_FIXES.get((tag, pos), RENUMBERED.get(eid, eid))
    add_element(tag, pos, eid, name, 'stupidedi-004010')
for comp, pos, eid, name in tsv(os.path.join(S4, 'composites.tsv')):
    add_component(comp, int(pos), RENUMBERED.get(eid, eid), name, 'stupidedi-004010')
for eid, code, meaning in tsv(os.path.join(S4, 'codes.tsv')):
    add_code(RENUMBERED.get(eid, eid), code, meaning, 'stupidedi-004010')


# 2) OBOE 4010 rules: 850, 855, 840, the X12 envelope and its code lists.
def local(tag):
    return tag.rsplit('}', 1)[-1]


def oboe_rules(path, source):
    root = ET.parse(path).getroot()
    for seg in root.iter():
        if local(seg.tag) != 'segment':
            continue
        tag = seg.get('id')
        add_segment(tag, seg.get('name'), source)
        for child in seg:
            kind = local(child.tag)
            if kind == 'dataElement':
                add_element(tag, int(child.get('sequence', '0')), child.get('id'), child.get('name'), source)
                oboe_codes(child, child.get('id'), source)
            elif kind == 'compositeDE':
                add_element(tag, int(child.get('sequence', '0')), child.get('id'), child.get('name'), source)
                for part in child:
                    if local(part.tag) == 'dataElement':
                        add_component(child.get('id'), int(part.get('sequence', '0')), part.get('id'),
                                      part.get('name'), source)
                        oboe_codes(part, part.get('id'), source)


def oboe_codes(element, eid, source):
    for node in element.iter():
        if local(node.tag) == 'idCode':
            value = next((v for v in node if local(v.tag) == 'idValue'), None)
            if value is not None:
                add_code(eid, node.text or '', value.text or '', source)
        if local(node.tag) == 'idListFile':
            name = node.get('fileName')
            list_path = os.path.join(SRC, 'oboe-rules', name)
            if os.path.exists(list_path):
                oboe_codes(ET.parse(list_path).getroot(), eid, 'oboe-' + name)


for name in ('850.xml', '855.xml', '840.xml', 'x12.envelope.xml'):
    oboe_rules(os.path.join(SRC, 'oboe-rules', name), 'oboe-' + name)
for path in sorted(glob.glob(os.path.join(SRC, 'oboe-rules', 'IDList*.xml'))):
    eid = re.match(r'IDList(.+)\.xml', os.path.basename(path)).group(1)
    oboe_codes(ET.parse(path).getroot(), eid, 'oboe-' + os.path.basename(path))


# 3) pyx12 maps (4010 first) and dataele.xml names.
def text_of(node, name):
    child = node.find(name)
    return child.text.strip() if child is not None and child.text else None


def pyx12_map(path):
    source = 'pyx12-' + os.path.basename(path)
    generic = os.path.basename(path) in PYX12_GENERIC
    root = ET.parse(path).getroot()
    for seg in root.iter('segment'):
        tag = seg.get('xid')
        if generic:
            add_segment(tag, seg.get('name') or text_of(seg, 'name'), source)
        for child in seg:
            if child.tag not in ('element', 'composite'):
                continue
            eid = child.get('data_ele') or text_of(child, 'data_ele')
            seq = child.get('seq') or text_of(child, 'seq')
            if not eid or not seq:
                continue
            add_element(tag, int(seq), eid, None, source)
            if child.tag == 'composite':
                for part in child.iter('element'):
                    pid = part.get('data_ele') or text_of(part, 'data_ele')
                    pseq = part.get('seq') or text_of(part, 'seq')
                    if pid and pseq:
                        add_component(eid, int(pseq), pid, None, source)


maps = sorted(glob.glob(os.path.join(SRC, 'pyx12-maps', '*.xml')))
maps = [m for m in maps if os.path.basename(m) not in ('dataele.xml', 'codes.xml', 'maps.xml')]
is4010 = lambda m: '4010' in os.path.basename(m) or '00401' in os.path.basename(m)
for path in [m for m in maps if is4010(m)]:
    pyx12_map(path)
for m in re.finditer(r'<data_ele ele_num="([^"]+)"[^>]*name="([^"]*)"',
                     open(os.path.join(SRC, 'pyx12-maps', 'dataele.xml'), encoding='utf-8').read()):
    eid, name = m.group(1), m.group(2).replace('&amp;', '&')
    if eid not in element_names and name != eid:
        element_names[eid] = (name, 'pyx12-dataele.xml')

# 4) stupidedi 005010, then the pyx12 5010 maps: only what the sources above leave open.
S5 = os.path.join(SRC, 'stupidedi-x12', '005010')
for tag, name in tsv(os.path.join(S5, 'segments.tsv')):
    if '@todo' not in name:
        add_segment(tag, name, 'stupidedi-005010')
for tag, pos, eid, name in tsv(os.path.join(S5, 'segment_elements.tsv')):
    add_element(tag, int(pos), eid, name, 'stupidedi-005010')
for comp, pos, eid, name in tsv(os.path.join(S5, 'composites.tsv')):
    add_component(comp, int(pos), eid, name, 'stupidedi-005010')
for eid, code, meaning in tsv(os.path.join(S5, 'codes.tsv')):
    add_code(eid, code, meaning, 'stupidedi-005010')
for path in [m for m in maps if not is4010(m)]:
    pyx12_map(path)


def write(name, header, rows):
    with open(os.path.join(OUT, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\t'.join(header) + '\n')
        for row in rows:
            assert all('\t' not in v and '\n' not in v for v in row), row
            f.write('\t'.join(row) + '\n')


def pos_key(item):
    return (item[0][0], item[0][1])


write('segments.tsv', ('segment_id', 'segment_name', 'source'),
      [(tag, name, src) for tag, (name, src) in sorted(segments.items())])
write('segment_elements.tsv', ('segment_id', 'position', 'element_id', 'source'),
      [(tag, str(pos), eid, src) for (tag, pos), (eid, src) in sorted(elements.items(), key=pos_key)])
write('composites.tsv', ('composite_id', 'position', 'element_id', 'source'),
      [(comp, str(pos), eid, src) for (comp, pos), (eid, src) in sorted(components.items(), key=pos_key)])
used = {eid for eid, _ in elements.values()} | {eid for eid, _ in components.values()} | {c[0] for c in components}
write('element_names.tsv', ('element_id', 'element_name', 'source'),
      [(eid, name, src) for eid, (name, src) in sorted(element_names.items()) if eid in used])
# A source gives some elements a single "code" whose meaning is the element's own name (447 Loop Identifier Code:
# "A"): a placeholder, not a code list. Kept, it would make the element coded, and its values (loop ids) would be
# taken for qualifiers.
placeholders = {(eid, code) for eid, code in code_order
                if eid in element_names and codes[(eid, code)][0] == element_names[eid][0]}
write('codes.tsv', ('element_id', 'code', 'meaning', 'source'),
      [(eid, code) + codes[(eid, code)] for eid, code in code_order if (eid, code) not in placeholders])
missing = sorted(eid for eid in used if eid not in element_names)
print('segments', len(segments), 'positions', len(elements), 'components', len(components),
      'names', len(element_names), 'codes', len(codes), file=sys.stderr)
print('ids without a name:', ' '.join(missing), file=sys.stderr)
