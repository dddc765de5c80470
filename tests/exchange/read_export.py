"""Reads an export back with real parsers and prints what they found as JSON.

csv FILE:   Python's csv module; also whether the bytes are what a strict RFC 4180 writer makes.
vcard FILE: python3-vobject; also the physical lines' lengths and whether each is UTF-8 alone.
"""
import base64
import csv
import io
import json
import sys


def read_csv(path):
    raw = open(path, 'rb').read()
    bom = raw.startswith(b'\xef\xbb\xbf')
    text = raw.decode('utf-8-sig')
    rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
    again = io.StringIO(newline='')
    csv.writer(again, lineterminator='\r\n').writerows(rows)
    return {'bom': bom, 'header': rows[0] if rows else [],
            'rows': [dict(zip(rows[0], row)) for row in rows[1:]],
            'table': rows,
            'widths': sorted(set(len(row) for row in rows)),
            'strict': again.getvalue() == text}


def parameters(line):
    return {key.upper(): [v.upper() for v in values] for key, values in line.params.items()}


def read_vcard(path):
    import vobject
    raw = open(path, 'rb').read()
    physical = raw.split(b'\r\n')
    utf8 = True
    for line in physical:
        try:
            line.decode('utf-8')
        except UnicodeDecodeError:
            utf8 = False
    # vobject reads every PHOTO as vCard 3.0 text, which ends at a comma: a 4.0 data URI is read from
    # vobject's own content lines instead.
    photo_uris = []
    for line, _ in vobject.base.getLogicalLines(io.StringIO(raw.decode('utf-8'))):
        name, params, value, group = vobject.base.parseLine(line)
        if name.upper() == 'BEGIN':
            photo_uris.append(None)
        elif name.upper() == 'PHOTO' and value.startswith('data:'):
            photo_uris[-1] = value
    cards = []
    for index, card in enumerate(vobject.readComponents(raw.decode('utf-8'), validate=True)):
        found = {'lines': [line.name for line in card.lines()]}
        contents = card.contents
        found['version'] = card.version.value
        found['fn'] = card.fn.value
        n = card.n.value
        found['n'] = [n.family, n.given, n.additional, n.prefix, n.suffix]
        if 'adr' in contents:
            a = card.adr.value
            found['adr'] = [a.box, a.extended, a.street, a.city, a.region, a.code, a.country]
            found['adr_type'] = parameters(card.adr).get('TYPE', [])
        found['tel'] = [[t.value, parameters(t).get('TYPE', [])] for t in contents.get('tel', [])]
        found['email'] = [e.value for e in contents.get('email', [])]
        found['url'] = [u.value for u in contents.get('url', [])]
        found['categories'] = card.categories.value if 'categories' in contents else []
        if 'photo' in contents:
            photo = card.photo.value
            if isinstance(photo, bytes):
                data = photo
            else:
                head, _, body = photo_uris[index].partition(',')
                found['photo_uri'] = head
                data = base64.b64decode(body, validate=True)
            found['photo'] = base64.b64encode(data).decode('ascii')
        found['uid'] = card.uid.value
        cards.append(found)
    return {'cards': cards, 'lengths': [len(line) for line in physical], 'utf8': utf8,
            'crlf': b'\n' not in raw.replace(b'\r\n', b''), 'starts': raw[:28].decode('ascii', 'replace')}


if __name__ == '__main__':
    kind, path = sys.argv[1], sys.argv[2]
    result = read_csv(path) if kind == 'csv' else read_vcard(path)
    json.dump(result, sys.stdout, ensure_ascii=False)
