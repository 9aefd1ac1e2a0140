// Program entry; replaced by the real main window once the screens exist.
int main()
{
    return 0;
}
