// dbfpeek: shows the structure and the records of one dBASE III or IV table.
int main() { return 0; }
