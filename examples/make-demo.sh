#!/usr/bin/env bash
# Builds examples/demo.sqlite (customers, orders, products with small PNG
# pictures) and makes examples/demo.rcb and examples/demo-locked.rcb from it
# with the rowcrate command-line tool.
#
# Usage: examples/make-demo.sh [path/to/rowcrate]   (default: build/rowcrate)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
rowcrate="${1:-$root/build/rowcrate}"
if [[ ! -x "$rowcrate" ]]; then
    echo "make-demo.sh: $rowcrate is not built (cmake --build build --target rowcrate)" >&2
    exit 1
fi
command -v sqlite3 >/dev/null || { echo "make-demo.sh: sqlite3 is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "make-demo.sh: python3 is needed" >&2; exit 1; }

db="$here/demo.sqlite"
rm -f "$db"

# Pictures: 24 x 24 RGB PNGs, a disc of one colour on white, made with zlib.
pictures_sql="$(python3 - <<'PY'
import struct, zlib

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

def disc(rgb, size=24):
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            inside = (x - c) ** 2 + (y - c) ** 2 <= (size * 0.4) ** 2
            row += bytes(rgb) if inside else b"\xff\xff\xff"
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

for pid, rgb in [(1, (200, 30, 30)), (2, (30, 140, 60)), (3, (40, 70, 200)), (4, (230, 170, 20))]:
    print("UPDATE products SET picture = X'%s' WHERE id = %d;" % (disc(rgb).hex(), pid))
PY
)"

sqlite3 "$db" <<SQL
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    city TEXT,
    born DATE,
    joined DATETIME,
    credit_limit REAL,
    vip BOOLEAN
);
INSERT INTO customers VALUES
    (1, 'Ada Lindqvist', 'Uppsala', '1984-05-17', '2019-03-02 09:15:00', 5000.0, 1),
    (2, 'Bruno Carvalho', 'Porto', '1990-11-02', '2020-07-21 14:40:30', 1500.5, 0),
    (3, 'Chiara Russo', 'Bologna', NULL, '2021-01-05 08:00:00', 2500.0, 0),
    (4, 'Dmitri Volkov', 'Tallinn', '1978-02-28', '2018-10-11 17:05:12', 12000.0, 1),
    (5, 'Émilie Laurent', 'Lyon', '1995-08-09', '2022-06-30 11:11:11', NULL, 0),
    (6, 'Farid Haddad, Jr.', 'Marseille', '1988-12-24', '2023-02-14 19:45:00', 800.0, 0);

CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    price REAL NOT NULL,
    picture BLOB
);
INSERT INTO products (id, name, price) VALUES
    (1, 'Red lamp', 49.9),
    (2, 'Green kettle', 35.0),
    (3, 'Blue mug', 8.5),
    (4, 'Amber candle', 12.25);
$pictures_sql

CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    product_id INTEGER NOT NULL REFERENCES products(id),
    ordered DATETIME NOT NULL,
    quantity INTEGER NOT NULL,
    note TEXT
);
INSERT INTO orders VALUES
    (1, 1, 1, '2024-01-03 10:00:00', 2, NULL),
    (2, 1, 3, '2024-01-03 10:00:00', 6, 'gift wrap'),
    (3, 2, 2, '2024-01-09 16:20:00', 1, NULL),
    (4, 4, 1, '2024-02-11 09:30:00', 1, 'deliver to the "back door"'),
    (5, 4, 4, '2024-02-11 09:31:00', 12, NULL),
    (6, 5, 3, '2024-03-01 12:00:00', 4, 'call first,
then ring twice'),
    (7, 6, 2, '2024-03-15 18:45:00', 1, NULL),
    (8, 3, 4, '2024-03-20 08:05:00', 3, NULL);
SQL

make_package() {
    "$rowcrate" create "$@" --sqlite "$db" \
        --query "SELECT id, name, city, born, joined, credit_limit, vip FROM customers ORDER BY id" \
        --notes "All customers, oldest account first." \
        --cell-note 4 6 "Raised in 2023 after the yearly review." \
        --cell-note 5 6 "No limit agreed yet." \
        --query "SELECT o.id, c.name AS customer, p.name AS product, o.ordered, o.quantity,
       round(o.quantity * p.price, 2) AS total, o.note
FROM orders o JOIN customers c ON c.id = o.customer_id JOIN products p ON p.id = o.product_id
ORDER BY o.ordered" \
        --notes "Orders of the first quarter of 2024 with their totals." \
        --cell-note 4 7 "Checked with the customer by phone." \
        --query "SELECT id, name, price, picture FROM products ORDER BY id" \
        --notes "Products with their pictures (PNG)." \
        --cell-note 1 4 "Picture from the 2024 catalogue." \
        --comments "Demo package made by examples/make-demo.sh from examples/demo.sqlite.
Three data sets: customers, orders and products."
}

make_package "$here/demo.rcb"
make_package "$here/demo-locked.rcb" --password-file "$here/demo-password.txt"
echo "made $here/demo.sqlite, $here/demo.rcb and $here/demo-locked.rcb"
