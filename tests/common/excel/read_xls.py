#!/usr/bin/env python3
"""Dumps an .xls workbook as JSON through xlrd, a reader independent of ours."""
import json
import sys

import xlrd


def dump(path):
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    out = {"datemode": book.datemode, "sheets": []}
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                entry = {
                    "row": r,
                    "col": c,
                    "type": cell.ctype,
                    "value": cell.value,
                    "format": book.format_map[xf.format_key].format_str,
                }
                # xlrd refuses to convert the ambiguous days before 01/03/1900
                if cell.ctype == xlrd.XL_CELL_DATE and cell.value >= 61:
                    entry["date"] = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
                cells.append(entry)
        columns = {
            str(col): {"width": info.width, "hidden": bool(info.hidden)}
            for col, info in sheet.colinfo_map.items()
        }
        out["sheets"].append({
            "name": sheet.name,
            "nrows": sheet.nrows,
            "ncols": sheet.ncols,
            "columns": columns,
            "cells": cells,
        })
    sys.stdout.write(json.dumps(out, ensure_ascii=True))


if __name__ == "__main__":
    dump(sys.argv[1])
