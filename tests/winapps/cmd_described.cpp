// A program that only carries a version resource: the name tests read it, nobody runs it.
int wmain() { return 0; }
