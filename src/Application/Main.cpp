// The program's entry point. For now it starts and ends cleanly; the application frame
// grows here.
int main()
{
    return 0;
}
