// Linked with one subsystem library whole and only the libraries it declares: the link fails on
// any symbol that the library takes from a subsystem it does not build on.
int main() {
    return 0;
}
