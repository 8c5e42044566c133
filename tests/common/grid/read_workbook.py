#!/usr/bin/env python3
"""Dumps the first sheet of an .xlsx (openpyxl) or .xls (xlrd) workbook as JSON, with readers
independent of the writers under test: every non-empty cell with its kind (n number,
s text, d date), value (dates as ISO text) and number format."""
import datetime
import json
import sys


def cell_out(row, col, kind, value, fmt):
    return {"row": row, "col": col, "kind": kind, "value": value, "format": fmt}


def iso(value):
    if isinstance(value, datetime.datetime):
        if value.time() == datetime.time(0, 0):
            return value.date().isoformat()
        return value.isoformat(timespec="seconds")
    return value.isoformat()


def dump_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows():
        for c in row:
            if c.value is None:
                continue
            if c.is_date:
                cells.append(cell_out(c.row - 1, c.column - 1, "d", iso(c.value), c.number_format))
            elif c.data_type == "n":
                cells.append(cell_out(c.row - 1, c.column - 1, "n", float(c.value), c.number_format))
            else:
                cells.append(cell_out(c.row - 1, c.column - 1, "s", str(c.value), c.number_format))
    return {"sheets": book.sheetnames, "cells": cells}


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
                cells.append(cell_out(r, c, "d", iso(value), fmt))
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                cells.append(cell_out(r, c, "n", float(cell.value), fmt))
            else:
                cells.append(cell_out(r, c, "s", str(cell.value), fmt))
    return {"sheets": book.sheet_names(), "cells": cells}


def main():
    path = sys.argv[1]
    out = dump_xls(path) if path.lower().endswith(".xls") else dump_xlsx(path)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
