#!/usr/bin/python3
"""Dumps an .xls workbook as JSON through xlrd, a reader independent of ours."""
import json
import sys

import xlrd


def dump(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                entry = {"row": r, "col": c, "type": cell.ctype, "value": cell.value,
                         "format": book.format_map[xf.format_key].format_str}
                if cell.ctype == xlrd.XL_CELL_DATE:
                    entry["date"] = list(xlrd.xldate_as_tuple(cell.value, book.datemode))[:3]
                cells.append(entry)
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        out.append({"name": sheet.name, "nrows": sheet.nrows, "widths": widths, "cells": cells})
    sys.stdout.write(json.dumps(out, ensure_ascii=True))


if __name__ == "__main__":
    dump(sys.argv[1])
