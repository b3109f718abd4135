#!/usr/bin/env python3
"""Prints workbooks as JSON so that the spreadsheet writer tests can check them.

usage: read_workbook.py MODE PATH...
  xls         read with xlrd, formats included
  xls-values  read with xlrd, values only (fast, for large files)
  xlsx        read with openpyxl
  xls-notes   the cell comments, read with xlrd: sheet name, row, column, author, text
  xlsx-notes  the same read with openpyxl
  cfb         the "Workbook" stream of a compound file through xlrd's own compound file
              reader: its size and SHA-256
Prints one JSON list with one entry per path. Anything the readers log or warn is returned in
"warnings"; the tests treat it as a failure.
"""
import hashlib
import io
import json
import sys
import warnings


def cell_style(styles, key):
    if key not in styles:
        styles[key] = len(styles)
    return styles[key]


def read_xls(path, formats):
    import xlrd
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=formats, logfile=log)
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
             xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BLANK: "blank"}
    styles = {}
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            types = sheet.row_types(r)
            values = sheet.row_values(r)
            for c in range(len(types)):
                if types[c] == xlrd.XL_CELL_EMPTY:
                    continue
                style = -1
                if formats:
                    xf = book.xf_list[sheet.cell_xf_index(r, c)]
                    font = book.font_list[xf.font_index]
                    fmt = book.format_map[xf.format_key].format_str
                    style = cell_style(styles, (font.name, font.height / 20.0, bool(font.bold), fmt))
                cells.append([r, c, kinds.get(types[c], str(types[c])), values[c], style])
        widths = {}
        if formats:
            widths = {str(c): info.width / 256.0 for c, info in sheet.colinfo_map.items()}
        sheets.append({"name": sheet.name, "cells": cells, "widths": widths})
    return {"sheets": sheets, "styles": [list(k) for k in styles],
            "warnings": [line for line in log.getvalue().splitlines() if line.strip()]}


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    from openpyxl.utils.datetime import to_excel
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    styles = {}
    sheets = []
    for sheet in book.worksheets:
        cells = []
        # The parsed cells only: iterating the sheet would invent empty cells for the gaps.
        for _, cell in sorted(sheet._cells.items()):
            if cell.value is None:
                kind, value = "blank", ""
            elif cell.is_date:
                kind, value = "date", to_excel(cell.value)
            elif isinstance(cell.value, str):
                kind, value = "text", cell.value
            else:
                kind, value = "number", float(cell.value)
            font = cell.font
            style = cell_style(styles, (font.name, float(font.sz or 0), bool(font.b),
                                        cell.number_format))
            cells.append([cell.row - 1, cell.column - 1, kind, value, style])
        widths = {}
        for letter, dim in sheet.column_dimensions.items():
            if dim.customWidth and dim.width:
                for col in range(dim.min or column_index_from_string(letter),
                                 (dim.max or column_index_from_string(letter)) + 1):
                    widths[str(col - 1)] = dim.width
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths})
    return {"sheets": sheets, "styles": [list(k) for k in styles],
            "warnings": [str(w.message) for w in caught]}


def read_xls_notes(path):
    import xlrd
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log)
    notes = []
    for sheet in book.sheets():
        for (r, c), note in sorted(sheet.cell_note_map.items()):
            notes.append([sheet.name, r, c, note.author, note.text])
    return {"notes": notes, "sheets": book.sheet_names(),
            "warnings": [line for line in log.getvalue().splitlines() if line.strip()]}


def read_xlsx_notes(path):
    import openpyxl
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    notes = []
    for sheet in book.worksheets:
        for _, cell in sorted(sheet._cells.items()):
            if cell.comment is not None:
                notes.append([sheet.title, cell.row - 1, cell.column - 1, cell.comment.author,
                              cell.comment.text])
    return {"notes": notes, "sheets": book.sheetnames,
            "warnings": [str(w.message) for w in caught]}


def read_cfb(path):
    from xlrd.compdoc import CompDoc
    log = io.StringIO()
    with open(path, "rb") as f:
        data = f.read()
    stream = CompDoc(data, logfile=log).get_named_stream("Workbook")
    return {"size": len(stream), "sha256": hashlib.sha256(stream).hexdigest(),
            "warnings": [line for line in log.getvalue().splitlines() if line.strip()]}


def main():
    mode, paths = sys.argv[1], sys.argv[2:]
    readers = {"xls": lambda p: read_xls(p, True), "xls-values": lambda p: read_xls(p, False),
               "xlsx": read_xlsx, "cfb": read_cfb, "xls-notes": read_xls_notes,
               "xlsx-notes": read_xlsx_notes}
    json.dump([readers[mode](p) for p in paths], sys.stdout)


if __name__ == "__main__":
    main()
