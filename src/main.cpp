// Entry point: everything happens in the start-up code of the core.
int MelderMain(int argc, char** argv);
int main(int argc, char** argv) { return MelderMain(argc, argv); }
